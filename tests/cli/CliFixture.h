#pragma once
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>
#include "cli/CommandLine.h"
#include "cliprint/Imprimir.h"
#include "data/TEmpleado.h"
#include "support/Employees.h"

// A folder of its own per test, and the command line run in this process
// with its standard output and error caught.
class CliFixture : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };

    Run Command(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Run run;
        run.status = RunCommandLine(args, out, err, Imprimir);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    static std::string ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);
    std::string WriteData(const std::string& name, const std::vector<TEmpleado>& records);
    static std::vector<TEmpleado> ReadData(const std::string& path);

    // The lines of a text, split at CR LF or LF.
    static std::vector<std::string> Lines(const std::string& text);

    QTemporaryDir dir_;
};

// Fields equal: texts (their characters) and the six bytes of each number.
bool SameFields(const TEmpleado& a, const TEmpleado& b);

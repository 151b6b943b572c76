#pragma once
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>
#include "data/TEmpleado.h"
#include "platform/Application.h"
#include "support/Employees.h"
#include "support/ScriptedDialogs.h"
#include "ui/Unit1.h"

// A control of the window by its object name (the old program's name:
// "SpeedButton3", "Label15", "Nuevo1"), for the controls no role of TForm1
// names. A name that finds nothing fails the test.
template <typename T>
T* Control(const QObject& form, const char* name) {
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << "no control named " << name;
    return control;
}

// A fresh program per test: its own home folder (so its own scratch file),
// scripted dialogs and a new main window.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // Writes `records` as a data file in the temporary folder and returns its path.
    QString WriteDataFile(const std::string& fileName, const std::vector<TEmpleado>& records);
    // Reads a data file back as records (and checks its size is whole records).
    static std::vector<TEmpleado> ReadDataFile(const QString& path);
    static std::vector<std::string> Names(const std::vector<TEmpleado>& records);
    // Chooses `path` as the data file through "&Abrir" (scripted dialog).
    void OpenDataFile(const QString& path);

    // The texts of the error boxes shown so far.
    std::vector<QString> ErrorBoxes() const;

    QString HomePath() const { return home_.path(); }
    QString ScratchPath() const { return home_.path() + QStringLiteral("/Auxiliar.dat"); }

    QTemporaryDir home_;
    QByteArray previousHome_;
    ScriptedDialogs dialogs;
    TApplication application{dialogs};
    std::unique_ptr<TForm1> form;
};

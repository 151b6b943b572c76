#pragma once
#include <exception>
#include <iosfwd>
#include <string>
#include "operations/FailedFile.h"

// Which file a command's failure names, the one way every command of the
// command line decides it. The command says which of its files the next
// steps work on (the data file, the file it reads, the file it writes);
// a failure then names:
//   1. the path the error carries (EInOutError::Path), when it has one;
//   2. while on the data file, the file of the failed call the witness saw
//      when the error is that call's (the data file's journal, say), or
//      else the data file;
//   3. otherwise the file being worked on.
// While it stands, every file-system call passes its witness.
class CommandFailures {
public:
    explicit CommandFailures(std::string dataFile);

    // The file the next steps read or write. A command switches for every
    // record it reads and writes, so only the name's place is kept: the
    // name must outlive this object.
    void WorkingOn(const std::string& file) { current_ = &file; }
    void WorkingOn(std::string&&) = delete;
    const std::string& Current() const { return *current_; }

    std::string FileOf(const std::exception& failure) const;
    // "empleados: FILE: MESSAGE." as ReportFailure writes it; ExitFailed.
    int Report(std::ostream& err, const std::exception& failure) const;

private:
    FailedFileWitness witness_;
    std::string dataFile_;
    const std::string* current_;
};

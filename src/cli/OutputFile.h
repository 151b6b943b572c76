#pragma once
#include <functional>
#include <string>

// Whether descriptor `fd` is the data file `dataFile` itself (the same file
// under any name, links included), asked through the file-system seam. Such
// a descriptor never gets a command's output or messages: only records go
// into a data file.
bool IsDataFile(int fd, const std::string& dataFile);

// The file a command writes its result to (the CSV of exportar, the PDF of
// imprimir), through the file-system seam. It replaces an earlier file of
// that name only once it is complete: it is written under a temporary name
// in the same folder, synced, and renamed over the old one by Commit(), so a
// command that fails part-way leaves the old file as it was and no partial
// file, neither under the output's name nor under the temporary one.
//
// Refused, before anything is written: the data file the command reads (the
// same file under any name, links included; Exception), and a file that
// carries the record files' lock, one the window or another command holds
// open (code 32, as the window reports it). A name that is not a regular
// file (a pipe, a terminal, /dev/null) is written to directly. Failures throw
// EInOutError with the old run time's code.
class OutputFile {
public:
    OutputFile(const std::string& path, const std::string& dataFile);
    // Not committed: the temporary file goes, and the old file stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int fd() const { return fd_; }
    // The name the output is being written under: the temporary one, or the
    // output's own name when it is written directly.
    const std::string& WritingName() const { return writing_; }
    // For a writer that opens the file by its name itself (Qt's PDF writer):
    // our descriptor is closed, and Commit() opens the file again.
    void LeaveToWriter();
    // The output is complete: its data reach the disk, it is closed and it
    // takes the output's name. `check`, if given, first looks at the file
    // written (open, at any position) and throws if it is not whole. Throws,
    // leaving the old file, on any failure.
    void Commit(const std::function<void(int fd)>& check = {});

private:
    std::string path_;
    std::string writing_;
    int fd_ = -1;
    bool direct_ = false;  // not a regular file: written in place
    bool done_ = false;
};

#pragma once
#include <stdexcept>
#include <string>

// Every failure the program reports is one of these. The application object
// catches them at the event loop and shows the message in the error box.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation, carrying the old run time's error code and, once
// known, the file that failed.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code, std::string path = {});
    int ErrorCode;
    // The file whose call failed (the data file, its journal in the state
    // folder, the scratch file, a spreadsheet...); empty while unknown. The
    // message is the same either way: the window shows only the message.
    std::string Path;
    // "File not found", "Disk full", "I/O error 131" ...
    static std::string MessageFor(int code);
};

// A reader found a change cut short that it may not settle: settling it
// writes the file, and the reader's account may not. The message is the
// old run time's; the front ends say the cause.
class EPendingChangeNeedsWriteAccess : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// An interrupted change was found that cannot be settled now: its writer
// may still be at work (on another computer whose locks do not reach this
// one). The journal has already told the user why, in a notice; the code is
// the sharing violation's, as for any file another copy is changing.
class EChangeNotSettled : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// The old run time's code for a failed system call's errno.
int InOutCodeFor(int error);

// The old run time's codes that the record files raise themselves.
namespace InOutCode {
constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;
constexpr int DeviceError = 31;
constexpr int SharingViolation = 32;
constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int NotBound = 102;
constexpr int NotOpen = 103;
constexpr int NegativeSeek = 131;
}  // namespace InOutCode

// A number too large for the six-byte real was stored.
class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

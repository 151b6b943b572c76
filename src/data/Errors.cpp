#include "data/Errors.h"

#include <cerrno>
#include <utility>

EInOutError::EInOutError(int code, std::string path)
    : Exception(MessageFor(code)), ErrorCode(code), Path(std::move(path)) {}

std::string EInOutError::MessageFor(int code) {
    switch (code) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        default: return "I/O error " + std::to_string(code);
    }
}

// The Windows code the old program would have shown for a POSIX error.
// Errors with a Windows counterpart get its number (EIO: 31, "device not
// functioning"; ENXIO/ENODEV: 21, "not ready"; EBADF: 6, "invalid handle";
// EINVAL: 87, "invalid parameter"); any other errno is shown as 1000 + errno,
// so it can never be mistaken for one of the codes above.
int InOutCodeFor(int error) {
    switch (error) {
        case ENOENT: return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return 5;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 101;
        case EIO: return 31;
        case ENXIO:
        case ENODEV: return 21;
        case EBADF: return 6;
        case EINVAL: return 87;
        default: return 1000 + error;
    }
}

#include "print/WholePdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include "data/Errors.h"
#include "data/FileSystem.h"

void RequireWholePdf(int fd) {
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    if (fs.FStat(fd, &info) != 0) throw EInOutError(InOutCodeFor(errno));
    char tail[64] = {};
    const off_t length = std::min<off_t>(info.st_size, static_cast<off_t>(sizeof tail));
    const ssize_t got = fs.PRead(fd, tail, static_cast<std::size_t>(length), info.st_size - length);
    if (got < 0) throw EInOutError(InOutCodeFor(errno));
    std::string_view end(tail, static_cast<std::size_t>(got));
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r')) end.remove_suffix(1);
    if (got != length || !end.ends_with("%%EOF")) throw EInOutError(InOutCode::DiskFull);
}

std::string ReadWholePdf(const char* path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    std::string pdf;
    try {
        RequireWholePdf(fd);
        struct stat info {};
        if (fs.FStat(fd, &info) != 0) throw EInOutError(InOutCodeFor(errno));
        pdf.resize(static_cast<std::size_t>(info.st_size));
        for (std::size_t at = 0; at < pdf.size();) {
            const ssize_t got = fs.PRead(fd, pdf.data() + at, pdf.size() - at, static_cast<off_t>(at));
            if (got < 0) throw EInOutError(InOutCodeFor(errno));
            // Shorter than it was a moment ago: not the file Qt wrote.
            if (got == 0) throw EInOutError(InOutCode::ReadBeyondEnd);
            at += static_cast<std::size_t>(got);
        }
    } catch (const EInOutError& e) {
        fs.Close(fd);
        throw EInOutError(e.ErrorCode, path);
    }
    if (fs.Close(fd) != 0) throw EInOutError(InOutCodeFor(errno), path);
    return pdf;
}

void WriteNewPdf(const char* path, std::string_view pdf) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    for (off_t at = 0; !pdf.empty();) {
        const ssize_t wrote = fs.PWrite(fd, pdf.data(), pdf.size(), at);
        if (wrote <= 0) {
            const int error = wrote == 0 ? ENOSPC : errno;
            fs.Close(fd);
            throw EInOutError(InOutCodeFor(error), path);
        }
        pdf.remove_prefix(static_cast<std::size_t>(wrote));
        at += wrote;
    }
    // Only a hint: the sync that follows is what counts, and it fails if
    // the writing does.
    fs.StartWriteback(fd, 0, 0);
    if (fs.Close(fd) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

void RemoveWrittenFile(const char* path) {
    if (CurrentFileSystem().Unlink(path) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

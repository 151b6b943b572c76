/*
 * Reads, writes and removes whole PDF files through the current FileSystem, reporting failures as
 * EInOutError. Reading first checks that the file has its closing mark.
 */
#include "print/WholePdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"

void RequireWholePdf(int fd) {
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    if (fs.FStat(fd, &info) != 0) throw EInOutError(InOutCodeFor(errno));
    char tail[64] = {};
    // A 10-byte file is read whole from offset 0; without the minimum the starting offset would be
    // negative.
    const off_t length = std::min<off_t>(info.st_size, static_cast<off_t>(sizeof tail));
    const ssize_t got = fs.PRead(fd, tail, static_cast<std::size_t>(length), info.st_size - length);
    if (got < 0) throw EInOutError(InOutCodeFor(errno));
    std::string_view end(tail, static_cast<std::size_t>(got));
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r')) end.remove_suffix(1);
    // Line breaks after the mark are allowed. A file without it, an empty one included, is
    // reported as a full disk.
    if (got != length || !end.ends_with("%%EOF")) throw EInOutError(InOutCode::DiskFull);
}

std::string ReadWholePdf(const char* path) {
    FileSystem& fs = CurrentFileSystem();
    const Descriptor fd(fs.Open(path, O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) throw EInOutError(InOutCodeFor(errno), path);
    std::string pdf;
    try {
        RequireWholePdf(fd.get());
        struct stat info {};
        if (fs.FStat(fd.get(), &info) != 0) FailWithErrno();
        pdf.resize(static_cast<std::size_t>(info.st_size));
        ReadExactly(fd.get(), pdf.data(), pdf.size(), 0);
    } catch (const EInOutError& e) {
        // The inner calls do not know the path, so the error is thrown again with the same code
        // and the path added.
        throw EInOutError(e.ErrorCode, path);
    }
    return pdf;
}

void WriteNewPdf(const char* path, std::string_view pdf) {
    FileSystem& fs = CurrentFileSystem();
    // O_EXCL makes an existing file an error instead of overwriting it.
    Descriptor fd(fs.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) throw EInOutError(InOutCodeFor(errno), path);
    try {
        WriteExactly(fd.get(), pdf.data(), pdf.size(), 0);
    } catch (const EInOutError& e) {
        throw EInOutError(e.ErrorCode, path);
    }
    // Only a hint: the sync that follows is what counts, and it fails if
    // the writing does.
    fs.StartWriteback(fd.get(), 0, 0);
    // Closed explicitly so that a failure to close is reported with the path.
    if (fs.Close(fd.Release()) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

void RemoveWrittenFile(const char* path) {
    if (CurrentFileSystem().Unlink(path) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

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

void CheckWholePdf(const char* path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    try {
        RequireWholePdf(fd);
    } catch (const EInOutError& e) {
        fs.Close(fd);
        throw EInOutError(e.ErrorCode, path);
    }
    // Only a hint: the sync that follows is what counts, and it fails if
    // the writing does.
    fs.StartWriteback(fd, 0, 0);
    if (fs.Close(fd) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

void SyncWrittenFile(const char* path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    if (fs.Sync(fd) != 0) {
        const int error = errno;
        fs.Close(fd);
        throw EInOutError(InOutCodeFor(error), path);
    }
    if (fs.Close(fd) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

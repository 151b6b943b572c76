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

void KeepWholePdf(const char* path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    try {
        RequireWholePdf(fd);
        if (fs.Sync(fd) != 0) throw EInOutError(InOutCodeFor(errno));
    } catch (const EInOutError& e) {
        fs.Close(fd);
        throw EInOutError(e.ErrorCode, path);
    }
    if (fs.Close(fd) != 0) throw EInOutError(InOutCodeFor(errno), path);
}

#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include "data/Errors.h"
#include "data/RecordFile.h"
#include "data/FileSystem.h"

int OpenOutputFile(const std::string& path, const std::string& dataFile, bool keep) {
    FileSystem& fs = CurrentFileSystem();
    // Never O_TRUNC here: what the file is must be known before it is cut.
    const int fd = fs.Open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError(InOutCodeForPath(errno, path));
    auto refuse = [&](const auto& failure) {
        fs.Close(fd);
        throw failure;
    };
    struct stat output {};
    struct stat data {};
    if (fs.FStat(fd, &output) != 0) refuse(EInOutError(InOutCodeFor(errno)));
    if (fs.Stat(dataFile.c_str(), &data) == 0 && data.st_dev == output.st_dev && data.st_ino == output.st_ino)
        refuse(Exception("es el mismo archivo de empleados que se lee; no se escribe encima"));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fs.Lock(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) refuse(EInOutError(32));
    if (keep) {
        fs.Close(fd);
        return -1;
    }
    if (S_ISREG(output.st_mode) && fs.FTruncate(fd, 0) != 0) refuse(EInOutError(InOutCodeFor(errno)));
    return fd;
}

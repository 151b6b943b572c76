#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <random>
#include "data/Errors.h"
#include "data/Posix.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"

namespace {

[[noreturn]] void Fail(int code) { throw EInOutError(code); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool IsDataFile(int fd, const std::string& dataFile) {
    FileSystem& fs = CurrentFileSystem();
    struct stat output {};
    struct stat data {};
    return fs.FStat(fd, &output) == 0 && fs.Stat(dataFile.c_str(), &data) == 0 && SameFile(output, data);
}

OutputFile::OutputFile(const std::string& path, const std::string& dataFile) : path_(path) {
    FileSystem& fs = CurrentFileSystem();
    // What is there now is looked at, never cut: it stays until the new
    // file is complete. Opened for writing, so a file we may not write is
    // refused as before.
    mode_t mode = 0666;
    const int existing = fs.Open(path.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (existing < 0 && errno != ENOENT) Fail(InOutCodeForPath(errno, path));
    if (existing >= 0) {
        auto refuse = [&](const auto& failure) {
            fs.Close(existing);
            throw failure;
        };
        struct stat output {};
        if (fs.FStat(existing, &output) != 0) refuse(EInOutError(InOutCodeFor(errno)));
        if (IsDataFile(existing, dataFile))
            refuse(Exception("es el mismo archivo de empleados que se lee; no se escribe encima"));
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fs.Lock(existing, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) refuse(EInOutError(32));
        if (!S_ISREG(output.st_mode)) {
            fd_ = existing;
            writing_ = path;
            direct_ = true;
            return;
        }
        fs.Close(existing);
        // The new file is never readable by more than the old one was.
        mode = output.st_mode & 0777;
    }

    // A name of our own beside it, so the rename stays on the same disk.
    const std::string stem = FolderOf(path) + "/." + BaseNameOf(path) + ".";
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        writing_ = stem + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000) + ".tmp";
        fd_ = fs.Open(writing_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) return;
        if (errno != EEXIST || attempt == 100) Fail(InOutCodeForPath(errno, path));
    }
}

OutputFile::~OutputFile() {
    if (done_) return;
    FileSystem& fs = CurrentFileSystem();
    if (fd_ >= 0) fs.Close(fd_);
    if (!direct_) fs.Unlink(writing_.c_str());
}

void OutputFile::LeaveToWriter() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (CurrentFileSystem().Close(fd) != 0) Fail(InOutCodeFor(errno));
}

void OutputFile::Commit(const std::function<void(int fd)>& check) {
    FileSystem& fs = CurrentFileSystem();
    if (fd_ < 0) {
        fd_ = fs.Open(writing_.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd_ < 0) Fail(InOutCodeForPath(errno, writing_));
    }
    if (check) check(fd_);
    // A pipe or a terminal has nothing to sync.
    if (!direct_ && fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
    const int fd = fd_;
    fd_ = -1;
    // The close is checked too: a network disk may only report there that
    // the data did not fit.
    if (fs.Close(fd) != 0) Fail(InOutCodeFor(errno));
    if (!direct_ && fs.Rename(writing_.c_str(), path_.c_str()) != 0) Fail(InOutCodeForPath(errno, path_));
    done_ = true;
    // The new name survives a power cut only once its folder is synced.
    if (!direct_ && fs.SyncFolder(FolderOf(path_).c_str()) != 0) Fail(InOutCodeFor(errno));
}

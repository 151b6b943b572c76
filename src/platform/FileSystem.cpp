/*
 * Forwards file operations to the system calls and lets tests swap in another implementation.
 * CurrentFileSystem returns the installed replacement, or one shared real object when there is
 * none; ScopedFileSystem installs a replacement and puts the earlier one back. FailingFileSystem
 * asks ShouldFail before each call it overrides, then either reports the chosen errno or hands the
 * call to the base class. One counter runs over all these kinds of call, so their order decides
 * which one fails.
 */
#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <unistd.h>

int FileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int FileSystem::Close(int fd) { return ::close(fd); }
ssize_t FileSystem::PRead(int fd, void* buffer, size_t size, off_t offset)
{
    return ::pread(fd, buffer, size, offset);
}
ssize_t FileSystem::PWrite(int fd, const void* buffer, size_t size, off_t offset)
{
    return ::pwrite(fd, buffer, size, offset);
}
int FileSystem::FTruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystem::FStat(int fd, struct stat* info) { return ::fstat(fd, info); }
int FileSystem::Stat(const char* path, struct stat* info) { return ::stat(path, info); }
int FileSystem::Unlink(const char* path) { return ::unlink(path); }
int FileSystem::Lock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }
int FileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystem::Reserve(int fd, off_t offset, off_t length)
{
    // KEEP_SIZE leaves the length that FStat reports unchanged, so reserved space is not taken for
    // file contents.
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}
int FileSystem::ReleaseReserve(int fd, off_t size) { return ::ftruncate(fd, size); }
ssize_t FileSystem::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileSystem::Write(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int FileSystem::DataSync(int fd) { return ::fdatasync(fd); }

namespace {
FileSystem& RealFileSystem()
{
    static FileSystem real;
    return real;
}
// Null means the real file system.
FileSystem* current = nullptr;
} // namespace

FileSystem& CurrentFileSystem() { return current ? *current : RealFileSystem(); }

// The earlier pointer is saved before it is replaced, so scopes can nest. They must end in reverse
// order, and the replacement must live as long as its scope.
ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current)
{
    current = &replacement;
}

ScopedFileSystem::~ScopedFileSystem() { current = previous_; }

// Counts the call even when disarmed, which is how a test learns the total. With failAt_ at 3,
// calls 1 and 2 pass and call 3 fails; call 4 passes again unless persistent_ is set.
bool FailingFileSystem::ShouldFail(const char* call)
{
    ++calls_;
    const bool fail = failAt_ != 0 && (calls_ == failAt_ || (persistent_ && calls_ > failAt_));
    // Only the first failure is kept, so later ones under FailFrom do not hide where the trouble
    // began.
    if (fail && failedCall_ == nullptr)
        failedCall_ = call;
    return fail;
}

int FailingFileSystem::Open(const char* path, int flags, mode_t mode)
{
    // A failed call never reaches the system: no file is created or opened, and the caller sees
    // only -1 and errno.
    if (ShouldFail("Open")) { errno = error_; return -1; }
    return FileSystem::Open(path, flags, mode);
}

int FailingFileSystem::Close(int fd)
{
    // Unlike the other failures, this one still does the real work; otherwise each simulated error
    // would leak a descriptor in the test.
    if (ShouldFail("Close")) {
        // close releases the descriptor even when it reports an error.
        FileSystem::Close(fd);
        errno = error_;
        return -1;
    }
    return FileSystem::Close(fd);
}

ssize_t FailingFileSystem::PRead(int fd, void* buffer, size_t size, off_t offset)
{
    if (ShouldFail("PRead")) { errno = error_; return -1; }
    return FileSystem::PRead(fd, buffer, size, offset);
}

ssize_t FailingFileSystem::PWrite(int fd, const void* buffer, size_t size, off_t offset)
{
    if (ShouldFail("PWrite")) {
        // The count must be below size, or the write would be complete and no failure would show.
        // If it is zero or too large, the call fails outright with errno. After ShortWriteAt(n,
        // 10, error), a 64-byte write as call n stores 10 bytes and returns 10, leaving the chosen
        // errno unused.
        if (partialBytes_ > 0 && partialBytes_ < size) {
            // A disk that fills up mid-write: part of the data lands, the
            // call reports the short count.
            return FileSystem::PWrite(fd, buffer, partialBytes_, offset);
        }
        errno = error_;
        return -1;
    }
    return FileSystem::PWrite(fd, buffer, size, offset);
}

int FailingFileSystem::FTruncate(int fd, off_t length)
{
    if (ShouldFail("FTruncate")) { errno = error_; return -1; }
    return FileSystem::FTruncate(fd, length);
}

int FailingFileSystem::FStat(int fd, struct stat* info)
{
    if (ShouldFail("FStat")) { errno = error_; return -1; }
    return FileSystem::FStat(fd, info);
}

int FailingFileSystem::Stat(const char* path, struct stat* info)
{
    if (ShouldFail("Stat")) { errno = error_; return -1; }
    return FileSystem::Stat(path, info);
}

int FailingFileSystem::Unlink(const char* path)
{
    // The file stays in place, so a test can check what the caller does when its cleanup fails.
    if (ShouldFail("Unlink")) { errno = error_; return -1; }
    return FileSystem::Unlink(path);
}

int FailingFileSystem::Lock(int fd, int command, struct flock* lock)
{
    if (ShouldFail("Lock")) { errno = error_; return -1; }
    return FileSystem::Lock(fd, command, lock);
}

int FailingFileSystem::Rename(const char* from, const char* to)
{
    // Neither name changes, as when a real rename is refused.
    if (ShouldFail("Rename")) { errno = error_; return -1; }
    return FileSystem::Rename(from, to);
}

ssize_t FailingFileSystem::Read(int fd, void* buffer, size_t size)
{
    if (ShouldFail("Read")) { errno = error_; return -1; }
    return FileSystem::Read(fd, buffer, size);
}

ssize_t FailingFileSystem::Write(int fd, const void* buffer, size_t size)
{
    if (ShouldFail("Write")) {
        // The same short count as in PWrite, here at the descriptor's own position, which advances
        // only by the bytes written. A caller that loops continues from there, and its next write
        // is a new call in the count.
        if (partialBytes_ > 0 && partialBytes_ < size)
            return FileSystem::Write(fd, buffer, partialBytes_);
        errno = error_;
        return -1;
    }
    return FileSystem::Write(fd, buffer, size);
}

int FailingFileSystem::DataSync(int fd)
{
    // Nothing is synced, though data from earlier writes stays in the file and can still be read
    // back.
    if (ShouldFail("DataSync")) { errno = error_; return -1; }
    return FileSystem::DataSync(fd);
}

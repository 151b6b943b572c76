/*
 * Passes file-system calls on to the real FileSystem, except those that ShouldFail picks out. Each
 * override asks ShouldFail first, exactly once, so the count advances by one per call whatever its
 * kind. A picked call sets errno to the armed error and returns -1, in most cases without touching
 * the disk; Close and the short writes are the exceptions.
 */
#include "support/FailingFileSystem.h"

#include <cerrno>

// Counts the call before deciding, so the first call after arming is number 1. The count also
// advances while nothing is armed, which is how a trial run learns the number of calls.
bool FailingFileSystem::ShouldFail(const char* call) {
    ++calls_;
    // A failAt_ of 0 means disarmed. With failAt_ = 3, calls 1 and 2 pass and 3 fails; call 4
    // fails only if persistent_ is set.
    const bool fail = failAt_ != 0 && (calls_ == failAt_ || (persistent_ && calls_ > failAt_));
    // Only the first failure is named: in persistent mode the later ones are consequences of it.
    if (fail && failedCall_ == nullptr) failedCall_ = call;
    return fail;
}

int FailingFileSystem::Open(const char* path, int flags, mode_t mode) {
    if (ShouldFail("Open")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Open(path, flags, mode);
}

int FailingFileSystem::Close(int fd) {
    if (ShouldFail("Close")) {
        // close releases the descriptor even when it reports an error.
        FileSystem::Close(fd);
        // Set after the real close, which may change errno itself.
        errno = error_;
        return -1;
    }
    return FileSystem::Close(fd);
}

ssize_t FailingFileSystem::PRead(int fd, void* buffer, size_t size, off_t offset) {
    if (ShouldFail("PRead")) {
        errno = error_;
        return -1;
    }
    return FileSystem::PRead(fd, buffer, size, offset);
}

ssize_t FailingFileSystem::PWrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (ShouldFail("PWrite")) {
        // A partial count of 0, or one not below the size asked for, cannot be a short write, so
        // the call then fails outright. With partialBytes_ = 100, a write of 512 returns 100 and a
        // write of 80 returns -1.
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

int FailingFileSystem::FTruncate(int fd, off_t length) {
    if (ShouldFail("FTruncate")) {
        errno = error_;
        return -1;
    }
    return FileSystem::FTruncate(fd, length);
}

int FailingFileSystem::FStat(int fd, struct stat* info) {
    if (ShouldFail("FStat")) {
        errno = error_;
        return -1;
    }
    return FileSystem::FStat(fd, info);
}

int FailingFileSystem::Stat(const char* path, struct stat* info) {
    if (ShouldFail("Stat")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Stat(path, info);
}

int FailingFileSystem::Unlink(const char* path) {
    if (ShouldFail("Unlink")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Unlink(path);
}

int FailingFileSystem::Lock(int fd, int command, struct flock* lock) {
    if (ShouldFail("Lock")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Lock(fd, command, lock);
}

int FailingFileSystem::Rename(const char* from, const char* to) {
    if (ShouldFail("Rename")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Rename(from, to);
}

int FailingFileSystem::Sync(int fd) {
    if (ShouldFail("Sync")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Sync(fd);
}

int FailingFileSystem::SyncFileSystem(int fd) {
    if (ShouldFail("SyncFileSystem")) {
        errno = error_;
        return -1;
    }
    return FileSystem::SyncFileSystem(fd);
}

int FailingFileSystem::SyncFolder(const char* path) {
    if (ShouldFail("SyncFolder")) {
        errno = error_;
        return -1;
    }
    return FileSystem::SyncFolder(path);
}

int FailingFileSystem::MakeFolder(const char* path, mode_t mode) {
    if (ShouldFail("MakeFolder")) {
        errno = error_;
        return -1;
    }
    return FileSystem::MakeFolder(path, mode);
}

// On a chosen failure the pattern is left as the caller passed it and no file is made.
int FailingFileSystem::MakeUniqueFile(char* pattern, int flags) {
    if (ShouldFail("MakeUniqueFile")) {
        errno = error_;
        return -1;
    }
    return FileSystem::MakeUniqueFile(pattern, flags);
}

ssize_t FailingFileSystem::Read(int fd, void* buffer, size_t size) {
    if (ShouldFail("Read")) {
        errno = error_;
        return -1;
    }
    return FileSystem::Read(fd, buffer, size);
}

ssize_t FailingFileSystem::Write(int fd, const void* buffer, size_t size) {
    if (ShouldFail("Write")) {
        // The same short count as in PWrite, at the descriptor's own position.
        if (partialBytes_ > 0 && partialBytes_ < size) return FileSystem::Write(fd, buffer, partialBytes_);
        errno = error_;
        return -1;
    }
    return FileSystem::Write(fd, buffer, size);
}

int FailingFileSystem::RemoveFolder(const char* path) {
    if (ShouldFail("RemoveFolder")) {
        errno = error_;
        return -1;
    }
    return FileSystem::RemoveFolder(path);
}

int FailingFileSystem::RenameNoReplace(const char* from, const char* to) {
    if (ShouldFail("RenameNoReplace")) {
        errno = error_;
        return -1;
    }
    return FileSystem::RenameNoReplace(from, to);
}

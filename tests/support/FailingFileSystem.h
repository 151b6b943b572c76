#pragma once
#include "data/FileSystem.h"

// The real file system, except that the n-th call (counting from 1, over all
// kinds of call, once armed) fails with the chosen errno. Counts every call,
// so a test can first run an operation to learn how many calls it makes.
// The hints (space reservation, early write-back) are neither counted nor
// failed: their failure never reaches the user (a test of that path
// overrides them itself).
class FailingFileSystem : public FileSystem {
public:
    void FailAt(long call, int error) {
        failAt_ = call;
        error_ = error;
        calls_ = 0;
        partialBytes_ = 0;
        persistent_ = false;
        failedCall_ = nullptr;
    }
    // As FailAt, and every later call fails too: a disk that has gone away.
    void FailFrom(long call, int error) {
        FailAt(call, error);
        persistent_ = true;
    }
    // As FailAt, except that when the n-th call is a PWrite it writes only
    // the first `bytes` bytes and returns that short count, as a write does
    // when the disk fills up.
    void ShortWriteAt(long call, size_t bytes, int error) {
        FailAt(call, error);
        partialBytes_ = bytes;
    }
    void Disarm() { failAt_ = 0; }
    void ResetCount() { calls_ = 0; }
    long Calls() const { return calls_; }
    // The kind of the first call made to fail ("Open", "PWrite", "Lock"...),
    // or nullptr while none has.
    const char* FailedCall() const { return failedCall_; }

    int Open(const char* path, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t PRead(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset) override;
    int FTruncate(int fd, off_t length) override;
    int FStat(int fd, struct stat* info) override;
    int Stat(const char* path, struct stat* info) override;
    int Unlink(const char* path) override;
    int Lock(int fd, int command, struct flock* lock) override;
    int Rename(const char* from, const char* to) override;
    int Sync(int fd) override;
    int SyncFolder(const char* path) override;
    int SyncFileSystem(int fd) override;
    int MakeFolder(const char* path, mode_t mode) override;
    int RemoveFolder(const char* path) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int MakeUniqueFile(char* pattern, int flags) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* buffer, size_t size) override;

private:
    bool ShouldFail(const char* call);
    long failAt_ = 0;
    bool persistent_ = false;
    const char* failedCall_ = nullptr;
    int error_ = 0;
    long calls_ = 0;
    size_t partialBytes_ = 0;
};

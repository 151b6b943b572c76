#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <memory>

// Every system call the record files make goes through this seam, so a test
// can make any one of them fail. Calls return what the POSIX call returns and
// leave errno set on failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual ssize_t PRead(int fd, void* buffer, size_t size, off_t offset);
    virtual ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual int FTruncate(int fd, off_t length);
    virtual int FStat(int fd, struct stat* info);
    virtual int Stat(const char* path, struct stat* info);
    virtual int Unlink(const char* path);
    // fcntl with a struct flock (F_OFD_SETLK, F_OFD_GETLK).
    virtual int Lock(int fd, int command, struct flock* lock);
    // rename(2): replaces a file of the new name in one step.
    virtual int Rename(const char* from, const char* to);
    // Space hints. Reserve allocates disk blocks for [offset, offset + length)
    // without changing the file's size (fallocate FALLOC_FL_KEEP_SIZE), so
    // that later writes into that range cannot run out of space;
    // ReleaseReserve frees the blocks reserved past `size`, the file's size
    // (an ftruncate to the same size). A failure of either only means the
    // caller does without the reservation: it never fails an operation.
    virtual int Reserve(int fd, off_t offset, off_t length);
    virtual int ReleaseReserve(int fd, off_t size);
    // read(2) and write(2) at the descriptor's own position: the command
    // line's CSV files, standard input and standard output (pipes included).
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* buffer, size_t size);
    // fdatasync(2): the file's data (and the size it needs) is on the disk.
    virtual int DataSync(int fd);
};

// The file system in use: the real one unless a test installed another.
FileSystem& CurrentFileSystem();

// Installs `replacement` for the lifetime of this object.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
private:
    FileSystem* previous_;
};

// The real file system, except that the n-th call (counting from 1, over all
// kinds of call, once armed) fails with the chosen errno. Counts every call,
// so a test can first run an operation to learn how many calls it makes.
// The space hints are neither counted nor failed: their failure never
// reaches the user (a test of that path overrides them itself).
class FailingFileSystem : public FileSystem {
public:
    void FailAt(long call, int error)
    {
        failAt_ = call;
        error_ = error;
        calls_ = 0;
        partialBytes_ = 0;
        persistent_ = false;
        failedCall_ = nullptr;
    }
    // As FailAt, and every later call fails too: a disk that has gone away.
    void FailFrom(long call, int error)
    {
        FailAt(call, error);
        persistent_ = true;
    }
    // As FailAt, except that when the n-th call is a PWrite it writes only
    // the first `bytes` bytes and returns that short count, as a write does
    // when the disk fills up.
    void ShortWriteAt(long call, size_t bytes, int error)
    {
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
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* buffer, size_t size) override;
    int DataSync(int fd) override;
private:
    bool ShouldFail(const char* call);
    long failAt_ = 0;
    bool persistent_ = false;
    const char* failedCall_ = nullptr;
    int error_ = 0;
    long calls_ = 0;
    size_t partialBytes_ = 0;
};

#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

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
    // The file's size as its storage has it now, not as a cache remembers
    // it: statx(2) with AT_STATX_FORCE_SYNC, which a network file system
    // (NFS, SMB, FUSE) answers by asking its server. A local file system
    // answers at once.
    virtual int FreshSize(int fd, off_t* size);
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
    // fdatasync(2): the file's data, and what is needed to read it back (its
    // size), reach stable storage.
    virtual int Sync(int fd);
    // fsync of the folder itself (opened O_RDONLY | O_DIRECTORY): the names
    // created, renamed or removed in it reach stable storage.
    virtual int SyncFolder(const char* path);
    // syncfs(2): the data of every file on the file system holding `fd`
    // reaches stable storage, in one call instead of a Sync per file. It
    // fails when a write to that file system failed since `fd` was opened
    // (Linux 5.8 and later), so `fd` is opened before the files are written.
    virtual int SyncFileSystem(int fd);
    // mkdir(2).
    virtual int MakeFolder(const char* path, mode_t mode);
    // rmdir(2): an empty folder goes.
    virtual int RemoveFolder(const char* path);
    // renameat2(2) with RENAME_NOREPLACE: as Rename, but fails (EEXIST)
    // instead of replacing anything of the new name, a folder included.
    virtual int RenameNoReplace(const char* from, const char* to);
    // mkostemp(3): a new file, mode 0600, opened for reading and writing
    // (with `flags` too) under `pattern`, whose last six characters
    // ("XXXXXX") it replaces with the name it chose.
    virtual int MakeUniqueFile(char* pattern, int flags);
    // A hint: start writing [offset, offset + length) to the disk now, so a
    // later Sync has less to wait for (sync_file_range). It promises
    // nothing, and its failure never fails an operation.
    virtual int StartWriteback(int fd, off_t offset, off_t length);
    // fchmod(2) and fchown(2): a journal takes its data file's mode and owner.
    virtual int FChangeMode(int fd, mode_t mode);
    virtual int FChangeOwner(int fd, uid_t owner, gid_t group);
    // realpath(3): the path with every symbolic link resolved; false (errno
    // set) when it cannot be resolved.
    virtual bool RealPath(const char* path, std::string& resolved);
    // The names in a folder, without "." and ".."; false (errno set) when it
    // cannot be read.
    virtual bool ListFolder(const char* path, std::vector<std::string>& names);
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

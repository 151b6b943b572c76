#pragma once
#include <exception>
#include <map>
#include <string>
#include "data/FileSystem.h"

// Which file a failure came from. A command on the data file also works on
// other files the user never named: the data file's journal beside it (or in
// the state folder under the home folder), for one. While it stands, every call of the
// file system goes through it to the one in use before, and it remembers the
// file of the last call that failed, so that the command's message names the
// file that failed instead of the data file it was working on.
class FailedFileWitness : public FileSystem {
public:
    FailedFileWitness();
    FailedFileWitness(const FailedFileWitness&) = delete;
    FailedFileWitness& operator=(const FailedFileWitness&) = delete;

    // The file `failure` came from: the file of the last failed call when
    // that call's error is `failure`'s, or else `fallback`.
    std::string FileOf(const std::exception& failure, const std::string& fallback) const;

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
    int Reserve(int fd, off_t offset, off_t length) override;
    int ReleaseReserve(int fd, off_t size) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* buffer, size_t size) override;
    int Sync(int fd) override;
    int SyncFolder(const char* path) override;
    int SyncFileSystem(int fd) override;
    int MakeFolder(const char* path, mode_t mode) override;
    int RemoveFolder(const char* path) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int MakeUniqueFile(char* pattern, int flags) override;
    int StartWriteback(int fd, off_t offset, off_t length) override;
    int FChangeMode(int fd, mode_t mode) override;
    int FChangeOwner(int fd, uid_t owner, gid_t group) override;
    bool RealPath(const char* path, std::string& resolved) override;
    bool ListFolder(const char* path, std::vector<std::string>& names) override;

private:
    // Passes a call's result on, remembering the file when it failed.
    template <typename Result>
    Result Seen(Result result, const std::string& file);
    std::string NameOf(int fd) const;

    FileSystem& next_;
    ScopedFileSystem installed_;
    std::map<int, std::string> names_;  // the open descriptors' files
    bool failed_ = false;
    std::string failedFile_;
    int failedError_ = 0;
};

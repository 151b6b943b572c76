/*
 * Passes file system calls on to the one that was current before it, and remembers the file and
 * errno of the latest failure it records. Open and MakeUniqueFile note the name behind each
 * descriptor, so that a later call that has only the descriptor can still be tied to a file. When
 * an operation has thrown, FileOf compares the remembered error with the exception and names that
 * file, or the caller's fallback if they do not agree.
 */
#include "operations/FailedFile.h"

#include <cerrno>
#include "data/Errors.h"
#include "data/RecordFile.h"

// next_ has to be read before installed_ receives this object, or it could be this witness and
// forward to itself. Members are initialised in the order they are declared, so that order
// matters.
FailedFileWitness::FailedFileWitness() : next_(CurrentFileSystem()), installed_(*this) {}

template <typename Result>
Result FailedFileWitness::Seen(Result result, const std::string& file) {
    if (result < 0) {
        // Saved first and put back last, because copying the name may change errno and the caller
        // still has to read it. A success does not clear an earlier failure.
        const int error = errno;
        failed_ = true;
        failedFile_ = file;
        failedError_ = error;
        errno = error;
    }
    return result;
}

// Empty for a descriptor not opened through this object; FileOf then uses its fallback.
std::string FailedFileWitness::NameOf(int fd) const {
    const auto found = names_.find(fd);
    return found == names_.end() ? std::string() : found->second;
}

std::string FailedFileWitness::FileOf(const std::exception& failure, const std::string& fallback) const {
    const auto* io = dynamic_cast<const EInOutError*>(&failure);
    if (!io || !failed_ || failedFile_.empty()) return fallback;
    // The last failure recorded may be one the operation tolerated before failing for another
    // reason, so its code must match the exception's. Both translations of errno are tried, since
    // the one that knows the path can give a different code.
    const bool same =
        InOutCodeFor(failedError_) == io->ErrorCode || InOutCodeForPath(failedError_, failedFile_) == io->ErrorCode;
    return same ? failedFile_ : fallback;
}

int FailedFileWitness::Open(const char* path, int flags, mode_t mode) {
    const int fd = Seen(next_.Open(path, flags, mode), path);
    // Assigned rather than inserted: a descriptor number can come back for another file, and the
    // newer name must win.
    if (fd >= 0) names_[fd] = path;
    return fd;
}
int FailedFileWitness::Close(int fd) {
    // The name is taken before its entry goes, so a failed close can still be tied to its file.
    // The entry goes even then, as the number may soon stand for another file.
    const std::string name = NameOf(fd);
    names_.erase(fd);
    return Seen(next_.Close(fd), name);
}
// Only a negative result is a failure; a short count, or 0 at the end of the file, passes through
// unrecorded.
ssize_t FailedFileWitness::PRead(int fd, void* buffer, size_t size, off_t offset) {
    return Seen(next_.PRead(fd, buffer, size, offset), NameOf(fd));
}
ssize_t FailedFileWitness::PWrite(int fd, const void* buffer, size_t size, off_t offset) {
    return Seen(next_.PWrite(fd, buffer, size, offset), NameOf(fd));
}
int FailedFileWitness::FTruncate(int fd, off_t length) { return Seen(next_.FTruncate(fd, length), NameOf(fd)); }
int FailedFileWitness::FStat(int fd, struct stat* info) { return Seen(next_.FStat(fd, info), NameOf(fd)); }
int FailedFileWitness::Stat(const char* path, struct stat* info) { return Seen(next_.Stat(path, info), path); }
int FailedFileWitness::Unlink(const char* path) { return Seen(next_.Unlink(path), path); }
// A lock refused with a negative result is recorded like any other failure.
int FailedFileWitness::Lock(int fd, int command, struct flock* lock) {
    return Seen(next_.Lock(fd, command, lock), NameOf(fd));
}
// A failure is put down to the new name, not to the file being renamed.
int FailedFileWitness::Rename(const char* from, const char* to) { return Seen(next_.Rename(from, to), to); }
// The hints never fail an operation: their failures are not the command's.
int FailedFileWitness::Reserve(int fd, off_t offset, off_t length) { return next_.Reserve(fd, offset, length); }
int FailedFileWitness::ReleaseReserve(int fd, off_t size) { return next_.ReleaseReserve(fd, size); }
int FailedFileWitness::StartWriteback(int fd, off_t offset, off_t length) {
    return next_.StartWriteback(fd, offset, length);
}

// A journal's mode and owner, and the real path and folder listing that
// find it: their failures are either tolerated or reported by the next call.
int FailedFileWitness::FChangeMode(int fd, mode_t mode) { return next_.FChangeMode(fd, mode); }
int FailedFileWitness::FChangeOwner(int fd, uid_t owner, gid_t group) { return next_.FChangeOwner(fd, owner, group); }
bool FailedFileWitness::RealPath(const char* path, std::string& resolved) { return next_.RealPath(path, resolved); }
bool FailedFileWitness::ListFolder(const char* path, std::vector<std::string>& names) {
    return next_.ListFolder(path, names);
}
ssize_t FailedFileWitness::Read(int fd, void* buffer, size_t size) {
    return Seen(next_.Read(fd, buffer, size), NameOf(fd));
}
ssize_t FailedFileWitness::Write(int fd, const void* buffer, size_t size) {
    return Seen(next_.Write(fd, buffer, size), NameOf(fd));
}
int FailedFileWitness::Sync(int fd) { return Seen(next_.Sync(fd), NameOf(fd)); }
int FailedFileWitness::SyncFileSystem(int fd) { return Seen(next_.SyncFileSystem(fd), NameOf(fd)); }
// Works on a path with no descriptor, so the folder itself is the name recorded.
int FailedFileWitness::SyncFolder(const char* path) { return Seen(next_.SyncFolder(path), path); }
int FailedFileWitness::MakeFolder(const char* path, mode_t mode) { return Seen(next_.MakeFolder(path, mode), path); }
int FailedFileWitness::RemoveFolder(const char* path) { return Seen(next_.RemoveFolder(path), path); }
// Recorded under the new name, as in Rename.
int FailedFileWitness::RenameNoReplace(const char* from, const char* to) {
    return Seen(next_.RenameNoReplace(from, to), to);
}
int FailedFileWitness::MakeUniqueFile(char* pattern, int flags) {
    const int fd = Seen(next_.MakeUniqueFile(pattern, flags), pattern);
    // Copied after the call, since `pattern` is a writable buffer where the call can leave the
    // name it made.
    if (fd >= 0) names_[fd] = pattern;
    return fd;
}

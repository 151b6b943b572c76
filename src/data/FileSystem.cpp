/*
 * Passes file operations on to the system, each method a thin step over one or a few calls, with
 * errno left for the caller to read. Callers get the object to use from CurrentFileSystem(), which
 * follows the shared pointer `current` and falls back to a single real object while it is null.
 * ScopedFileSystem changes that pointer and puts the former value back, so replacements nest as
 * long as they are destroyed in reverse order.
 */
#include "data/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

int FileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int FileSystem::Close(int fd) { return ::close(fd); }
ssize_t FileSystem::PRead(int fd, void* buffer, size_t size, off_t offset) { return ::pread(fd, buffer, size, offset); }
ssize_t FileSystem::PWrite(int fd, const void* buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
int FileSystem::FTruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileSystem::FStat(int fd, struct stat* info) { return ::fstat(fd, info); }

int FileSystem::FreshSize(int fd, off_t* size) {
    struct statx info {};
    // The empty path with AT_EMPTY_PATH makes statx describe `fd` itself. Whatever the reason it
    // fails, fstat is tried next.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &info) != 0) {
        // A kernel or file system without statx: what fstat says.
        struct stat plain {};
        if (::fstat(fd, &plain) != 0) return -1;
        *size = plain.st_size;
        return 0;
    }
    *size = static_cast<off_t>(info.stx_size);
    return 0;
}
int FileSystem::Stat(const char* path, struct stat* info) { return ::stat(path, info); }
int FileSystem::Unlink(const char* path) { return ::unlink(path); }
int FileSystem::Lock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }
int FileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileSystem::Reserve(int fd, off_t offset, off_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}
// `size` must be the file's present size: a smaller one would cut off data, a larger one would
// lengthen the file.
int FileSystem::ReleaseReserve(int fd, off_t size) { return ::ftruncate(fd, size); }
ssize_t FileSystem::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileSystem::Write(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int FileSystem::Sync(int fd) { return ::fdatasync(fd); }
int FileSystem::SyncFileSystem(int fd) { return ::syncfs(fd); }
int FileSystem::SyncFolder(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    // close may overwrite errno, so fsync's value is kept across it for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}
int FileSystem::MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int FileSystem::RemoveFolder(const char* path) { return ::rmdir(path); }
int FileSystem::RenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int FileSystem::MakeUniqueFile(char* pattern, int flags) { return ::mkostemp(pattern, flags); }
int FileSystem::StartWriteback(int fd, off_t offset, off_t length) {
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}
int FileSystem::FChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystem::FChangeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
bool FileSystem::RealPath(const char* path, std::string& resolved) {
    // Given a null buffer, realpath allocates the result, so it is copied and then freed here; on
    // failure `resolved` keeps its old content.
    char* real = ::realpath(path, nullptr);
    if (!real) return false;
    resolved = real;
    std::free(real);
    return true;
}
bool FileSystem::ListFolder(const char* path, std::vector<std::string>& names) {
    DIR* folder = ::opendir(path);
    if (!folder) return false;
    while (const struct dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // Names are added after whatever `names` already holds, in readdir's order, which is not
        // sorted.
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return true;
}

namespace {
FileSystem& RealFileSystem() {
    static FileSystem real;
    return real;
}
FileSystem* current = nullptr;
}  // namespace

FileSystem& CurrentFileSystem() { return current ? *current : RealFileSystem(); }

// `previous_` takes the old pointer before the body overwrites it. `replacement` is only pointed
// to, so it must outlive this object.
ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current) { current = &replacement; }

ScopedFileSystem::~ScopedFileSystem() { current = previous_; }

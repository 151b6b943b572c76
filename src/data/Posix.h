#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdint>
#include <string>

// Small POSIX helpers the record files and their journal share, every call
// through the file-system seam.

// Owns a descriptor: closed when the scope ends, unless Release()d.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int fd_;
};

// A file's identity on this running system. It may help to find a file
// again; it never proves that two files are the same (inodes are reused, a
// disk mounted again gets another device number).
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileKey&) const = default;
};
FileKey KeyOf(const struct stat& info);

// "a/b/c" -> "a/b"; "c" -> "."; "/c" -> "/".
std::string FolderOf(const std::string& path);
// "a/b/c" -> "c".
std::string BaseNameOf(const std::string& path);

// [[noreturn]] throws EInOutError with `code`, or with the code for errno.
[[noreturn]] void FailWith(int code);
[[noreturn]] void FailWithErrno();

// pwrite/pread of exactly `size` bytes: a short write is "Disk full" (101),
// a short read "Read beyond end of file" (100), a failed call its errno's code.
void WriteExactly(int fd, const void* bytes, std::size_t size, std::int64_t offset);
void ReadExactly(int fd, void* bytes, std::size_t size, std::int64_t offset);

// Starts the disk on each 8 MB written to a descriptor from a given offset
// on, while the next are made, so the sync that follows waits for little
// more than the last of them (FileSystem::StartWriteback).
class WritebackPacer {
public:
    WritebackPacer(int fd, std::int64_t from) : fd_(fd), from_(from) {}
    // Everything up to `end` is written; `last`: nothing more follows.
    void Written(std::int64_t end, bool last);

private:
    int fd_;
    std::int64_t from_;  // the first byte not yet handed to the disk
};

// Where the file open as `fd` really ends. A network mount may answer fstat
// from a cache that is up to a second old (FUSE, NFS with actimeo): a writer
// that put its records at that stale end would overwrite what another
// computer confirmed a moment ago. So the size is asked of the storage
// itself (FileSystem::FreshSize), and then checked by reading: a byte past
// it means the file grew meanwhile, and the end is found by reading. A
// client that serves reads, too, from a stale cache, or that cannot ask
// its server and remembers a larger size, cannot be seen through
// (docs/reliability.md).
std::int64_t TrueEndOf(int fd);

// The record files' locks are open-file-description locks on single bytes
// far past any real end of file, so that they never cover a record:
//
// - the holder byte, held exclusively by whoever has the file open to change
//   it (the window, importar); a second holder is refused with code 32;
// - the change byte, held exclusively while a change is being made and
//   shared while a reader reads, so a reader sees only whole changes.
//
// A lock another holds is a conflict (TryLock returns false); any other
// failure (ENOLCK on a network folder mounted without locks...) throws, so
// the program never goes on without the protection it counts on.
namespace LockByte {
constexpr std::int64_t Holder = std::int64_t(1) << 62;
constexpr std::int64_t Change = Holder + 1;
}  // namespace LockByte
bool TryLock(int fd, std::int64_t byte, short type);
void WaitLock(int fd, std::int64_t byte, short type);
void Unlock(int fd, std::int64_t byte);
// Whether another open file description holds any lock on the file.
bool HeldElsewhere(int fd);
bool IsLockConflict(int error);

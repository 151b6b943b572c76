/*
 * Reads, writes and locks go through CurrentFileSystem(), and most failures leave as an
 * EInOutError whose code is derived from errno. The exceptions are a lock conflict in TryLock,
 * which is an ordinary false, and a failed Unlock or HeldElsewhere query, which throws nothing.
 * Transfers name their offset on each call, so no shared file position has to be kept between
 * them. TrueEndOf builds on the same positioned reads to test the size it was told.
 */
#include "data/Posix.h"

#include <algorithm>

#include <cerrno>
#include "data/Errors.h"
#include "data/FileSystem.h"

Descriptor::~Descriptor() { Reset(); }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
}

// The old descriptor is closed first, so `fd` must not be the one already held.
void Descriptor::Reset(int fd) {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
    fd_ = fd;
}

FileKey KeyOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FailWith(int code) { throw EInOutError(code); }
// Must directly follow the failed call, since another call in between could overwrite errno.
void FailWithErrno() { FailWith(InOutCodeFor(errno)); }

void WritebackPacer::Written(std::int64_t end, bool last) {
    constexpr std::int64_t Step = 8 << 20;
    // With from_ at 0, an end of 5 MB waits and an end of 9 MB hands over all 9; `last` passes on
    // a smaller rest, but never an empty range.
    if (end - from_ < Step && !(last && end > from_)) return;
    CurrentFileSystem().StartWriteback(fd_, static_cast<off_t>(from_), static_cast<off_t>(end - from_));
    from_ = end;
}

void WriteExactly(int fd, const void* bytes, std::size_t size, std::int64_t offset) {
    const auto* at = static_cast<const char*>(bytes);
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote =
            CurrentFileSystem().PWrite(fd, at + done, size - done, static_cast<off_t>(offset + std::int64_t(done)));
        if (wrote < 0) FailWithErrno();
        // Zero bytes would leave `done` unchanged and the loop endless.
        if (wrote == 0) FailWith(InOutCode::DiskFull);
        done += static_cast<std::size_t>(wrote);
    }
}

void ReadExactly(int fd, void* bytes, std::size_t size, std::int64_t offset) {
    auto* at = static_cast<char*>(bytes);
    for (std::size_t done = 0; done < size;) {
        const ssize_t got =
            CurrentFileSystem().PRead(fd, at + done, size - done, static_cast<off_t>(offset + std::int64_t(done)));
        if (got < 0) FailWithErrno();
        if (got == 0) FailWith(InOutCode::ReadBeyondEnd);
        done += static_cast<std::size_t>(got);
    }
}

namespace {

// Whether a byte can be read at `offset`.
bool ByteAt(int fd, std::int64_t offset) {
    char byte = 0;
    for (;;) {
        const ssize_t got = CurrentFileSystem().PRead(fd, &byte, 1, static_cast<off_t>(offset));
        // Zero bytes means the offset is at or past the end.
        if (got >= 0) return got == 1;
        if (errno != EINTR) FailWithErrno();
    }
}

}  // namespace

std::int64_t TrueEndOf(int fd) {
    off_t told = 0;
    if (CurrentFileSystem().FreshSize(fd, &told) != 0) FailWithErrno();
    const std::int64_t size = told;
    if (!ByteAt(fd, size)) return size;
    // Bytes past the size told: the file grew since the size was cached.
    // The end is the first offset with no byte, found by doubling and then
    // halving (a byte at `low`, none at `high`).
    std::int64_t low = size, high = std::max<std::int64_t>(2 * size, size + 1);
    // Told 100 with a real end of 150: no byte at 200, so the halving narrows 100..200 to low 149,
    // high 150, and 150 is returned. For size 0, high starts at 1, because doubling 0 would never
    // advance.
    while (ByteAt(fd, high)) {
        low = high;
        high *= 2;
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (ByteAt(fd, middle) ? low : high) = middle;
    }
    return low + 1;
}

// POSIX lets a refused lock report either EAGAIN or EACCES.
bool IsLockConflict(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

namespace {

struct flock ByteLock(std::int64_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    // A length of 0 would reach to the end of the file and beyond.
    lock.l_len = 1;
    lock.l_pid = 0;  // must be 0 for open-file-description locks
    return lock;
}

}  // namespace

bool TryLock(int fd, std::int64_t byte, short type) {
    struct flock lock = ByteLock(byte, type);
    if (CurrentFileSystem().Lock(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (IsLockConflict(errno)) return false;
    FailWithErrno();
}

void WaitLock(int fd, std::int64_t byte, short type) {
    struct flock lock = ByteLock(byte, type);
    while (CurrentFileSystem().Lock(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno == EINTR) continue;
        // A wait that would deadlock is reported as a lock held elsewhere.
        if (errno == EDEADLK || IsLockConflict(errno)) FailWith(InOutCode::SharingViolation);
        FailWithErrno();
    }
}

void Unlock(int fd, std::int64_t byte) {
    struct flock lock = ByteLock(byte, F_UNLCK);
    CurrentFileSystem().Lock(fd, F_OFD_SETLK, &lock);  // releasing cannot conflict; a failure frees it on close
}

bool HeldElsewhere(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The length left at 0 covers every offset, both lock bytes included, and asking for a write
    // lock makes shared locks conflict too. The query changes l_type to F_UNLCK when nothing
    // stands in the way.
    return CurrentFileSystem().Lock(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

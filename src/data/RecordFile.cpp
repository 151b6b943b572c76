#include "data/RecordFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "data/Errors.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::size_t MaxNameLength = 259;

// The old run time's codes that are not system codes.
constexpr int SharingViolation = 32;
constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int NotBound = 102;
constexpr int NotOpen = 103;
constexpr int NegativeSeek = 131;
constexpr int AccessDenied = 5;

[[noreturn]] void Fail(int code) { throw EInOutError(code); }

bool FolderExists(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0                ? std::string("/")
                                                           : path.substr(0, slash);
    struct stat info {};
    return CurrentFileSystem().Stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Windows code the old program would have shown for a POSIX error.
// Errors with a Windows counterpart get its number (EIO: 31, "device not
// functioning"; ENXIO/ENODEV: 21, "not ready"; EBADF: 6, "invalid handle";
// EINVAL: 87, "invalid parameter"); any other errno is shown as 1000 + errno,
// so it can never be mistaken for one of the codes above.
int CodeFor(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EIO: return 31;
    case ENXIO:
    case ENODEV: return 21;
    case EBADF: return 6;
    case EINVAL: return 87;
    default: return 1000 + error;
    }
}

// For a failed open or unlink of `path`: a missing folder is 3, not 2.
int CodeForPath(int error, const std::string& path)
{
    if (error == ENOENT && !FolderExists(path))
        return 3;
    return CodeFor(error);
}

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0; // must be 0 for open-file-description locks
    return lock;
}

bool IsLockConflict(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

} // namespace

TRecordFile::~TRecordFile()
{
    // The program ends for this file: the system closes what it still holds.
    FileSystem& fs = CurrentFileSystem();
    if (state_ == State::Open)
        fs.Close(fd_);
    for (int fd : dropped_)
        fs.Close(fd);
}

void TRecordFile::Bind(const std::string& name)
{
    if (state_ == State::Open)
        dropped_.push_back(fd_); // stays open, and locked, until the end
    fd_ = -1;
    name_ = name.substr(0, MaxNameLength);
    state_ = State::Closed;
    position_ = 0;
}

void TRecordFile::RequireOpen(int codeIfNot)
{
    if (state_ != State::Open)
        Fail(codeIfNot);
}

void TRecordFile::OpenFile(int extraFlags)
{
    if (state_ == State::Unbound)
        Fail(NotBound);
    FileSystem& fs = CurrentFileSystem();
    if (state_ == State::Open) {
        fs.Close(fd_);
        fd_ = -1;
        state_ = State::Closed;
    }
    position_ = 0;

    // Never O_TRUNC here: a file another holder has locked must not be cut.
    const int fd = fs.Open(name_.c_str(), O_RDWR | O_CLOEXEC | extraFlags, 0666);
    if (fd < 0)
        Fail(CodeForPath(errno, name_));

    struct flock lock = WholeFile(F_WRLCK);
    if (fs.Lock(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        // A file system without these locks still lets the program work;
        // only a lock held elsewhere refuses the open.
        if (IsLockConflict(error)) {
            fs.Close(fd);
            Fail(SharingViolation);
        }
    }
    if (extraFlags & O_CREAT) {
        if (fs.FTruncate(fd, 0) != 0) {
            const int error = errno;
            fs.Close(fd);
            Fail(CodeFor(error));
        }
    }
    fd_ = fd;
    state_ = State::Open;
}

void TRecordFile::Reopen() { OpenFile(0); }

void TRecordFile::CreateAnew() { OpenFile(O_CREAT); }

std::int64_t TRecordFile::FileSize()
{
    struct stat info {};
    if (CurrentFileSystem().FStat(fd_, &info) != 0)
        Fail(CodeFor(errno));
    return info.st_size;
}

std::int32_t TRecordFile::RecordCount()
{
    RequireOpen(NotOpen);
    return static_cast<std::int32_t>(FileSize() / static_cast<std::int64_t>(RecordSize));
}

bool TRecordFile::AtEnd()
{
    RequireOpen(NotOpen);
    return position_ >= FileSize();
}

void TRecordFile::Seek(std::int32_t record)
{
    RequireOpen(NotOpen);
    // The old run time multiplied in 32 bits: large record numbers wrap.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(record) *
                                                  static_cast<std::uint32_t>(RecordSize));
    if (offset < 0)
        Fail(NegativeSeek);
    position_ = offset;
}

void TRecordFile::ReadRecord(TEmpleado& into)
{
    RequireOpen(NotOpen);
    const ssize_t got = CurrentFileSystem().PRead(fd_, reinterpret_cast<char*>(&into), RecordSize,
                                                  static_cast<off_t>(position_));
    if (got < 0)
        Fail(CodeFor(errno));
    // The bytes read stay in the buffer even when the record is incomplete.
    position_ += got;
    if (static_cast<std::size_t>(got) < RecordSize)
        Fail(ReadBeyondEnd);
}

void TRecordFile::WriteRecord(const TEmpleado& from)
{
    RequireOpen(AccessDenied);
    FileSystem& fs = CurrentFileSystem();
    const std::int64_t sizeBefore = FileSize();
    const ssize_t wrote = fs.PWrite(fd_, reinterpret_cast<const char*>(&from), RecordSize,
                                    static_cast<off_t>(position_));
    if (wrote >= 0 && static_cast<std::size_t>(wrote) == RecordSize) {
        position_ += RecordSize;
        return;
    }
    const int code = wrote < 0 ? CodeFor(errno) : DiskFull;
    // A part of a record at the end would make every later read of the file
    // fail: cut the file back to what it was. The position stays put.
    if (position_ + static_cast<std::int64_t>(RecordSize) > sizeBefore)
        fs.FTruncate(fd_, static_cast<off_t>(sizeBefore));
    Fail(code);
}

void TRecordFile::Truncate()
{
    RequireOpen(NotOpen);
    if (CurrentFileSystem().FTruncate(fd_, static_cast<off_t>(position_)) != 0)
        Fail(CodeFor(errno));
}

void TRecordFile::Close()
{
    RequireOpen(NotOpen);
    const int fd = fd_;
    fd_ = -1;
    state_ = State::Closed; // closed even when the system reports a failure
    if (CurrentFileSystem().Close(fd) != 0)
        Fail(CodeFor(errno));
}

void TRecordFile::Erase()
{
    if (state_ == State::Unbound)
        Fail(NotBound);
    FileSystem& fs = CurrentFileSystem();
    // A file held open by this program or another instance carries our lock:
    // deleting it is a sharing violation, as on the old system.
    const int probe = fs.Open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0) {
        const int error = errno;
        if (error != EACCES && error != EPERM) // unreadable files may still be deletable
            Fail(CodeForPath(error, name_));
    } else {
        struct flock lock = WholeFile(F_WRLCK);
        const bool held = fs.Lock(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        fs.Close(probe);
        if (held)
            Fail(SharingViolation);
    }
    if (fs.Unlink(name_.c_str()) != 0)
        Fail(CodeForPath(errno, name_));
}

void TRecordFile::Sync()
{
    RequireOpen(NotOpen);
    if (CurrentFileSystem().FSync(fd_) != 0)
        Fail(CodeFor(errno));
}

void TRecordFile::RenameTo(const std::string& newName)
{
    if (state_ == State::Unbound)
        Fail(NotBound);
    const std::string target = newName.substr(0, MaxNameLength);
    if (CurrentFileSystem().Rename(name_.c_str(), target.c_str()) != 0)
        Fail(CodeForPath(errno, target));
    name_ = target;
}

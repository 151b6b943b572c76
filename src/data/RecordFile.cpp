#include "data/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordJournal.h"

namespace {

constexpr std::size_t MaxNameLength = 259;

// A file name of more than MaxNameLength characters keeps its first
// MaxNameLength. Names are UTF-8 (the window encodes them so): characters
// are counted, not bytes, so an accented name is neither cut early nor in
// the middle of a character.
std::string CutName(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation && ++characters > MaxNameLength) return name.substr(0, i);
    }
    return name;
}

using namespace InOutCode;

[[noreturn]] void Fail(int code) { throw EInOutError(code); }

bool FolderExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    struct stat info {};
    return CurrentFileSystem().Stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For a failed open or unlink of `path`: a missing folder is 3, not 2.
int CodeForPath(int error, const std::string& path) {
    if (error == ENOENT && !FolderExists(path)) return 3;
    return InOutCodeFor(error);
}

}  // namespace

TRecordFile::~TRecordFile() {
    // The program ends for this file: the system closes what it still holds.
    FileSystem& fs = CurrentFileSystem();
    if (state_ == State::Open) {
        Release();
        fs.Close(fd_);
    }
    for (int fd : dropped_) fs.Close(fd);
}

void TRecordFile::Bind(const std::string& name) {
    if (state_ == State::Open) {
        Release();  // binding never fails: the writes go out as they can
        // A reader's share of the change lock would hold every change back
        // for as long as the program runs: it goes now.
        if (readOnly_) Unlock(fd_, LockByte::Change);
        dropped_.push_back(fd_);  // stays open, and locked, until the end
    }
    readOnly_ = false;
    fd_ = -1;
    name_ = CutName(name);
    static std::uint64_t bindings = 0;
    binding_ = ++bindings;
    state_ = State::Closed;
    position_ = 0;
    ForgetBuffers();
}

void TRecordFile::RequireOpen(int codeIfNot) {
    if (state_ != State::Open) Fail(codeIfNot);
}

void TRecordFile::ForgetBuffers() {
    size_ = -1;
    readLength_ = 0;
    nextFill_ = 0;
    writeLength_ = 0;
    lastWriteEnd_ = -1;
    reservedEnd_ = 0;
    reserveRefused_ = false;
}

int TRecordFile::Release() {
    int code = 0;
    try {
        FlushWrites();
    } catch (const EInOutError& e) {
        code = e.ErrorCode;
    }
    if (reservedEnd_ > 0 && size_ >= 0 && reservedEnd_ > size_)
        CurrentFileSystem().ReleaseReserve(fd_, static_cast<off_t>(size_));
    ForgetBuffers();
    return code;
}

void TRecordFile::OpenFile(int extraFlags) {
    if (state_ == State::Unbound) Fail(NotBound);
    FileSystem& fs = CurrentFileSystem();
    position_ = 0;
    if (state_ == State::Open) {
        const int code = Release();
        fs.Close(fd_);
        fd_ = -1;
        state_ = State::Closed;
        // The records still waiting could not be written: that is the failure.
        if (code != 0) Fail(code);
    }
    ForgetBuffers();
    readOnly_ = false;

    // Never O_TRUNC here: a file another holder has locked must not be cut.
    Descriptor fd(fs.Open(name_.c_str(), O_RDWR | O_CLOEXEC | extraFlags, 0666));
    if (!fd.valid()) Fail(CodeForPath(errno, name_));
    // Held elsewhere: a sharing violation. A file system that cannot lock
    // fails the open (TryLock throws): going on without the lock could let
    // two holders change the file at once.
    if (!TryLock(fd.get(), LockByte::Holder, F_WRLCK)) Fail(SharingViolation);
    struct stat info {};
    if (fs.FStat(fd.get(), &info) != 0) Fail(InOutCodeFor(errno));
    info.st_size = static_cast<off_t>(TrueEndOf(fd.get()));  // not a network cache's memory of it
    std::int64_t size = Settle(fd.get(), info);
    if (extraFlags & O_CREAT) {
        WaitLock(fd.get(), LockByte::Change, F_WRLCK);  // a reader finishes first
        const bool cut = fs.FTruncate(fd.get(), 0) == 0;
        const int error = errno;
        Unlock(fd.get(), LockByte::Change);
        if (!cut) Fail(InOutCodeFor(error));
        size = 0;
    }
    // Asked again when first needed, as the file may still grow by others'
    // writes (the lock is advisory) until we read it.
    size_ = (extraFlags & O_CREAT) ? size : -1;
    fd_ = fd.Release();
    state_ = State::Open;
}

std::int64_t TRecordFile::Settle(int fd, const struct stat& info) {
    // What a change cut short by a crash or a power cut left is settled
    // before anything reads the file; the cheap look first, so that an open
    // without an entry waits for no reader.
    if (!MayHaveUnfinishedChange(name_, info)) return info.st_size;
    WaitLock(fd, LockByte::Change, F_WRLCK);
    try {
        const std::int64_t size = SettleUnfinishedChange(fd, name_, info);
        Unlock(fd, LockByte::Change);
        return size;
    } catch (...) {
        Unlock(fd, LockByte::Change);
        throw;
    }
}

void TRecordFile::ReopenForReading() {
    if (state_ == State::Unbound) Fail(NotBound);
    FileSystem& fs = CurrentFileSystem();
    if (state_ == State::Open) Close();
    position_ = 0;
    ForgetBuffers();
    Descriptor fd(fs.Open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) Fail(CodeForPath(errno, name_));
    for (int settled = 0;; ++settled) {
        // Shared with other readers; waits for a change in flight (J7).
        WaitLock(fd.get(), LockByte::Change, F_RDLCK);
        struct stat info {};
        if (fs.FStat(fd.get(), &info) != 0) Fail(InOutCodeFor(errno));
        if (!MayHaveUnfinishedChange(name_, info)) break;
        // A change was cut short and nobody has settled it since: that takes
        // the file's holder lock and write access, as any change does.
        Unlock(fd.get(), LockByte::Change);
        if (settled > 0) Fail(SharingViolation);  // it stays: someone else is at it
        TRecordFile writer;
        writer.Bind(name_);
        try {
            writer.Reopen();
        } catch (const EInOutError& e) {
            if (e.ErrorCode == AccessDenied) throw EPendingChangeNeedsWriteAccess(AccessDenied);
            throw;
        }
        writer.Close();
    }
    fd_ = fd.Release();
    readOnly_ = true;
    state_ = State::Open;
}

void TRecordFile::Reopen() { OpenFile(0); }

void TRecordFile::SettleInterruptedChange() {
    if (state_ != State::Closed) return;
    struct stat info {};
    if (CurrentFileSystem().Stat(name_.c_str(), &info) != 0 || !MayHaveUnfinishedChange(name_, info)) return;
    Reopen();
    Close();
}

void TRecordFile::CreateAnew() { OpenFile(O_CREAT); }

// We hold the whole-file lock, so the size only changes by what we do: it is
// asked of the system once per open and then kept up to date.
std::int64_t TRecordFile::FileSize() {
    if (size_ < 0) size_ = TrueEndOf(fd_);
    return size_;
}

std::int64_t TRecordFile::RecordCount() {
    RequireOpen(NotOpen);
    return FileSize() / static_cast<std::int64_t>(RecordSize);
}

bool TRecordFile::AtEnd() {
    RequireOpen(NotOpen);
    return position_ >= FileSize();
}

void TRecordFile::Seek(std::int64_t record) {
    RequireOpen(NotOpen);
    // In 64 bits: the position of a record of a file past 4 GiB must never
    // wrap round to one inside the file. A record whose end no file offset
    // can hold is as unreachable as a negative one.
    constexpr std::int64_t size = static_cast<std::int64_t>(RecordSize);
    if (record < 0 || record > (std::numeric_limits<std::int64_t>::max() - size) / size) Fail(NegativeSeek);
    position_ = record * size;
}

namespace {
constexpr std::size_t FirstFill = 4096;  // a lone record read (browsing) stays cheap
constexpr std::size_t ReadBufferSize = 128 * 1024;
constexpr std::size_t WriteBufferSize = 256 * 1024;
}  // namespace

// Reads ahead from the position. Each fill starts exactly at the record to
// be read, so a failing read surfaces at that record, and a short count
// (the end of the file, or an error part-way) leaves the later bytes to the
// next fill, which starts at them.
void TRecordFile::FillReadBuffer() {
    FlushWrites();  // what the file must show first
    // Going on forward from within the buffer, or right after it, is a scan.
    const bool inOrder =
        readLength_ > 0 && position_ > readStart_ && position_ <= readStart_ + static_cast<std::int64_t>(readLength_);
    nextFill_ = inOrder ? std::min(ReadBufferSize, std::max(FirstFill, nextFill_ * 2)) : FirstFill;
    if (readBuffer_.size() < nextFill_) readBuffer_.resize(ReadBufferSize);
    readLength_ = 0;
    const ssize_t got = CurrentFileSystem().PRead(fd_, readBuffer_.data(), nextFill_, static_cast<off_t>(position_));
    if (got < 0) Fail(InOutCodeFor(errno));
    readStart_ = position_;
    readLength_ = static_cast<std::size_t>(got);
}

void TRecordFile::ReadRecord(TEmpleado& into) {
    RequireOpen(NotOpen);
    lastWriteEnd_ = -1;
    const std::int64_t readEnd = readStart_ + static_cast<std::int64_t>(readLength_);
    if (position_ < readStart_ || position_ + static_cast<std::int64_t>(RecordSize) > readEnd) FillReadBuffer();
    const std::int64_t available = readStart_ + static_cast<std::int64_t>(readLength_) - position_;
    const std::size_t got = static_cast<std::size_t>(std::clamp<std::int64_t>(available, 0, RecordSize));
    std::memcpy(reinterpret_cast<char*>(&into), readBuffer_.data() + (position_ - readStart_), got);
    // The bytes read stay in the buffer even when the record is incomplete.
    position_ += static_cast<std::int64_t>(got);
    if (got < RecordSize) Fail(ReadBeyondEnd);
}

// Keeps the read-ahead equal to the file under a record just written.
void TRecordFile::PatchReadBuffer(const TEmpleado& from) {
    const std::int64_t from0 = std::max(position_, readStart_);
    const std::int64_t to = std::min(position_ + static_cast<std::int64_t>(RecordSize),
                                     readStart_ + static_cast<std::int64_t>(readLength_));
    if (from0 < to)
        std::memcpy(readBuffer_.data() + (from0 - readStart_),
                    reinterpret_cast<const char*>(&from) + (from0 - position_), static_cast<std::size_t>(to - from0));
}

// Writes what waits in the write buffer. On failure the file keeps whole
// records only: a part written past the old end is cut off again.
void TRecordFile::FlushWrites() {
    if (writeLength_ == 0) return;
    FileSystem& fs = CurrentFileSystem();
    const std::size_t length = writeLength_;
    writeLength_ = 0;
    const ssize_t wrote = fs.PWrite(fd_, writeBuffer_.data(), length, static_cast<off_t>(writeStart_));
    if (wrote >= 0 && static_cast<std::size_t>(wrote) == length) return;
    const int code = wrote < 0 ? InOutCodeFor(errno) : DiskFull;
    if (writeStart_ + static_cast<std::int64_t>(length) > sizeBeforeWrites_)
        fs.FTruncate(fd_, static_cast<off_t>(sizeBeforeWrites_));
    // What reached the file is no longer known for sure: ask again.
    size_ = -1;
    readLength_ = 0;
    lastWriteEnd_ = -1;
    Fail(code);
}

// A run of writes goes on: reserve the space of a full write buffer from
// here, so that writing it later cannot find the disk full.
bool TRecordFile::StartWriteRun() {
    if (reserveRefused_) return false;
    const std::int64_t end = position_ + static_cast<std::int64_t>(WriteBufferSize);
    if (end > reservedEnd_) {
        if (CurrentFileSystem().Reserve(fd_, static_cast<off_t>(position_), static_cast<off_t>(WriteBufferSize)) != 0) {
            reserveRefused_ = true;  // full, or no such call here: every write goes straight out
            return false;
        }
        reservedEnd_ = end;
    }
    if (writeBuffer_.size() < WriteBufferSize) writeBuffer_.resize(WriteBufferSize);
    writeStart_ = position_;
    sizeBeforeWrites_ = size_;
    return true;
}

void TRecordFile::WriteThrough(const TEmpleado& from, std::int64_t sizeBefore) {
    FileSystem& fs = CurrentFileSystem();
    const ssize_t wrote =
        fs.PWrite(fd_, reinterpret_cast<const char*>(&from), RecordSize, static_cast<off_t>(position_));
    if (wrote >= 0 && static_cast<std::size_t>(wrote) == RecordSize) return;
    const int code = wrote < 0 ? InOutCodeFor(errno) : DiskFull;
    // A part of a record at the end would make every later read of the file
    // fail: cut the file back to what it was. The position stays put.
    if (position_ + static_cast<std::int64_t>(RecordSize) > sizeBefore &&
        fs.FTruncate(fd_, static_cast<off_t>(sizeBefore)) != 0)
        size_ = -1;
    readLength_ = 0;  // a part of it may have changed
    lastWriteEnd_ = -1;
    Fail(code);
}

void TRecordFile::WriteRecord(const TEmpleado& from) {
    RequireOpen(AccessDenied);
    if (readOnly_) Fail(AccessDenied);
    const std::int64_t sizeBefore = FileSize();
    const std::int64_t end = position_ + static_cast<std::int64_t>(RecordSize);
    const bool continuesBuffer = writeLength_ > 0 &&
                                 position_ == writeStart_ + static_cast<std::int64_t>(writeLength_) &&
                                 writeLength_ + RecordSize <= WriteBufferSize;
    if (!continuesBuffer) {
        const bool inRun = position_ == lastWriteEnd_;
        FlushWrites();  // a full buffer, or a write elsewhere: what waits goes first
        if (!inRun || !StartWriteRun()) {
            WriteThrough(from, sizeBefore);
            PatchReadBuffer(from);
            size_ = std::max(sizeBefore, end);
            position_ = end;
            lastWriteEnd_ = end;
            return;
        }
    }
    std::memcpy(writeBuffer_.data() + writeLength_, &from, RecordSize);
    writeLength_ += RecordSize;
    PatchReadBuffer(from);
    size_ = std::max(sizeBefore, end);
    position_ = end;
    lastWriteEnd_ = end;
}

void TRecordFile::Truncate() {
    RequireOpen(NotOpen);
    if (readOnly_) Fail(AccessDenied);
    FlushWrites();
    lastWriteEnd_ = -1;
    if (CurrentFileSystem().FTruncate(fd_, static_cast<off_t>(position_)) != 0) {
        size_ = -1;
        Fail(InOutCodeFor(errno));
    }
    size_ = position_;
    reservedEnd_ = 0;  // cutting the file freed what was reserved past its end
    if (readStart_ + static_cast<std::int64_t>(readLength_) > position_)
        readLength_ = static_cast<std::size_t>(std::max<std::int64_t>(0, position_ - readStart_));
}

void TRecordFile::Close() {
    RequireOpen(NotOpen);
    const int flushCode = Release();
    const int fd = fd_;
    fd_ = -1;
    state_ = State::Closed;  // closed even when the system reports a failure
    const bool closed = CurrentFileSystem().Close(fd) == 0;
    const int closeError = errno;
    if (flushCode != 0) Fail(flushCode);
    if (!closed) Fail(InOutCodeFor(closeError));
}

void TRecordFile::Erase() {
    if (state_ == State::Unbound) Fail(NotBound);
    FileSystem& fs = CurrentFileSystem();
    // A file held open by this program or another instance carries our lock:
    // deleting it is a sharing violation, as on the old system.
    const int probe = fs.Open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0) {
        const int error = errno;
        if (error != EACCES && error != EPERM)  // unreadable files may still be deletable
            Fail(CodeForPath(error, name_));
    } else {
        const bool held = HeldElsewhere(probe);
        fs.Close(probe);
        if (held) Fail(SharingViolation);
    }
    if (fs.Unlink(name_.c_str()) != 0) Fail(CodeForPath(errno, name_));
}

void TRecordFile::RenameTo(const std::string& newName) {
    if (state_ == State::Unbound) Fail(NotBound);
    if (state_ == State::Open) {
        FlushWrites();  // the new name shows every record written
        lastWriteEnd_ = -1;
    }
    const std::string target = CutName(newName);
    if (CurrentFileSystem().Rename(name_.c_str(), target.c_str()) != 0) Fail(CodeForPath(errno, target));
    name_ = target;
}

int InOutCodeForPath(int error, const std::string& path) { return CodeForPath(error, path); }

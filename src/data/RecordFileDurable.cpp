// The durable changes of TRecordFile: all or nothing, and on stable storage
// when they return, through the journal (data/RecordJournal.h).
#include "data/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

#include "data/ByteBuffer.h"
#include "data/Checksum.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"
#include "data/RecordJournal.h"

namespace {

using namespace InOutCode;
constexpr std::int64_t ChunkRecords = 1024;  // 318 KiB a write

[[noreturn]] void Fail(int code) { throw EInOutError(code); }

// The change lock, exclusive, for as long as a change is being made: readers
// finish first, and none starts until it is done (J7 of RecordJournal.h).
class ChangeLock {
public:
    explicit ChangeLock(int fd) : fd_(fd) { WaitLock(fd_, LockByte::Change, F_WRLCK); }
    ~ChangeLock() { Unlock(fd_, LockByte::Change); }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    int fd_;
};

}  // namespace

void TRecordFile::Sync() {
    RequireOpen(NotOpen);
    FlushWrites();
    lastWriteEnd_ = -1;
    if (CurrentFileSystem().Sync(fd_) != 0) Fail(InOutCodeFor(errno));
}

void TRecordFile::SyncFolder() {
    if (state_ == State::Unbound) Fail(NotBound);
    if (CurrentFileSystem().SyncFolder(FolderOf(name_).c_str()) != 0) Fail(InOutCodeFor(errno));
}

void TRecordFile::TruncateDurably() {
    RequireOpen(NotOpen);
    if (readOnly_) Fail(AccessDenied);
    ChangeLock lock(fd_);
    Truncate();  // one step: the old size or the new one, whatever happens
    Sync();
}

void TRecordFile::WriteDurably(const std::vector<TEmpleado>& records) {
    std::size_t next = 0;
    WriteDurably(static_cast<std::int64_t>(records.size()), [&](TEmpleado& record) { record = records[next++]; });
}

void TRecordFile::WriteDurably(std::int64_t count, const RecordSource& next,
                               const std::function<void()>& beforeCommit) {
    RequireOpen(AccessDenied);
    if (readOnly_) Fail(AccessDenied);
    if (count <= 0) return;
    FlushWrites();
    lastWriteEnd_ = -1;
    FileSystem& fs = CurrentFileSystem();
    ChangeLock lock(fd_);
    const std::int64_t sizeBefore = FileSize();
    const std::int64_t offset = position_;
    const std::int64_t end = offset + count * static_cast<std::int64_t>(RecordSize);

    // The records go out in chunks: a long run costs one call per chunk, and
    // memory stays the same whatever the count. The first chunk is made
    // before the journal, which keeps evidence of its bytes.
    std::vector<TEmpleado> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, ChunkRecords)));
    std::int64_t given = 0;
    auto fill = [&] {
        std::size_t filled = 0;
        while (filled < chunk.size() && given < count) {
            chunk[filled] = TEmpleado();
            next(chunk[filled++]);
            ++given;
        }
        return filled;
    };
    std::size_t filled = fill();

    PendingChange change;
    change.kind = PendingChange::Kind::Write;
    change.oldSize = sizeBefore;
    change.offset = offset;
    change.end = end;
    change.after = reinterpret_cast<const char*>(chunk.data());
    change.afterLength = filled * RecordSize;
    ChangeJournal journal = ChangeJournal::Arm(fd_, name_, change);
    readLength_ = 0;  // the file changes under the read-ahead
    try {
        for (std::int64_t done = 0; filled > 0; filled = fill()) {
            const auto length = static_cast<std::int64_t>(filled * RecordSize);
            WriteExactly(fd_, chunk.data(), static_cast<std::size_t>(length), offset + done);
            done += length;
        }
        if (beforeCommit) beforeCommit();
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        journal.Finish();
    } catch (...) {
        // Undone at once, so the file is as it was. If even that cannot be
        // done, the next open decides: it undoes the change while the entry
        // is there, and finds nothing to undo once its removal was written.
        // The size kept here is what that open will find.
        size_ = journal.Removed() ? std::max(sizeBefore, end) : sizeBefore;
        if (journal.TryUndo(fd_)) size_ = sizeBefore;
        throw;
    }
    size_ = std::max(sizeBefore, end);
    position_ = end;
}

void TRecordFile::SetFieldDurably(std::int64_t count, std::size_t from, std::size_t to, const void* value) {
    RequireOpen(AccessDenied);
    if (readOnly_) Fail(AccessDenied);
    if (count <= 0) return;
    if (from >= to || to > RecordSize) Fail(ReadBeyondEnd);
    FlushWrites();
    lastWriteEnd_ = -1;
    FileSystem& fs = CurrentFileSystem();
    ChangeLock lock(fd_);
    const std::int64_t size = FileSize();
    const auto record = static_cast<std::int64_t>(RecordSize);
    const std::int64_t offset = position_;
    if (offset % record != 0 || count > (size - offset) / record) Fail(ReadBeyondEnd);
    const std::int64_t end = offset + count * record;

    PendingChange change;
    change.kind = PendingChange::Kind::Fields;
    change.oldSize = size;
    change.offset = offset;
    change.end = end;
    change.fieldFrom = static_cast<std::int64_t>(from);
    change.fieldTo = static_cast<std::int64_t>(to);
    change.after = static_cast<const char*>(value);
    change.afterLength = to - from;
    ChangeJournal journal = ChangeJournal::Arm(fd_, name_, change);
    readLength_ = 0;  // the file changes under the read-ahead
    try {
        // Whole pieces of records are read, given the value and written back:
        // the other bytes are written as they were.
        constexpr std::int64_t PieceRecords = 64 * 1024 / static_cast<std::int64_t>(RecordSize);
        ByteBuffer piece(static_cast<std::size_t>(PieceRecords) * RecordSize);
        WritebackPacer writeback(fd_, offset);
        for (std::int64_t at = offset; at < end;) {
            const auto n = static_cast<std::size_t>(std::min(PieceRecords * record, end - at));
            ReadExactly(fd_, piece.data(), n, at);
            for (std::size_t r = 0; r < n; r += RecordSize) std::memcpy(piece.data() + r + from, value, to - from);
            WriteExactly(fd_, piece.data(), n, at);
            at += static_cast<std::int64_t>(n);
            writeback.Written(at, at == end);
        }
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        journal.Finish();
    } catch (...) {
        journal.TryUndo(fd_);
        throw;
    }
    position_ = end;
}

void TRecordFile::RemoveRecordThrough(std::int64_t record, TRecordFile& scratch, TEmpleado& lastMoved) {
    RequireOpen(NotOpen);
    scratch.RequireOpen(NotOpen);
    if (readOnly_) Fail(AccessDenied);
    FlushWrites();
    scratch.FlushWrites();
    FileSystem& fs = CurrentFileSystem();
    ChangeLock lock(fd_);
    const std::int64_t size = FileSize();
    const std::int64_t offset = static_cast<std::int64_t>(record) * static_cast<std::int64_t>(RecordSize);
    const std::int64_t from = offset + static_cast<std::int64_t>(RecordSize);
    // Only whole records move: a file with a part of a record at its end,
    // or without the record, is not touched.
    if (record < 0 || from > size || size % static_cast<std::int64_t>(RecordSize) != 0) Fail(ReadBeyondEnd);
    const std::int64_t moved = size - from;
    ForgetBuffers();
    scratch.ForgetBuffers();
    position_ = 0;
    scratch.position_ = 0;
    if (moved == 0) {
        // The last record: cutting the file is one step already.
        if (fs.FTruncate(fd_, static_cast<off_t>(offset)) != 0) Fail(InOutCodeFor(errno));
        size_ = offset;
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        return;
    }

    // 1. The journal keeps what the change overwrites (J1); the records
    //    that move also go to the scratch file, the window's copy of them,
    //    which is then no more readable than the data file.
    struct stat info {};
    if (fs.FStat(fd_, &info) != 0) Fail(InOutCodeFor(errno));
    fs.FChangeMode(scratch.fd_, info.st_mode & 0666);
    PendingChange change;
    change.kind = PendingChange::Kind::Removal;
    change.oldSize = size;
    change.offset = offset;
    change.copyMovedTo = scratch.fd_;
    ChangeJournal journal = ChangeJournal::Arm(fd_, name_, change);

    // 2. The records move up in place: the file stays the file the user
    //    chose (links, mode, owner, extended attributes).
    try {
        scratch.size_ = moved;
        ReadExactly(scratch.fd_, &lastMoved, RecordSize, moved - static_cast<std::int64_t>(RecordSize));
        CopyBytes(fd_, from, fd_, offset, moved);
        if (fs.FTruncate(fd_, static_cast<off_t>(offset + moved)) != 0) Fail(InOutCodeFor(errno));
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        journal.Finish();
    } catch (...) {
        // Undone at once if possible; if not, the entry stays for the next
        // open to undo.
        journal.TryUndo(fd_);
        size_ = -1;
        throw;
    }
    size_ = offset + moved;
}

void AppendRecordsDurably(TRecordFile& file, const std::vector<TEmpleado>& records) {
    file.Seek(file.RecordCount());
    file.WriteDurably(records);
}

void AppendRecordsDurably(TRecordFile& file, std::int64_t count, const RecordSource& next,
                          const std::function<void()>& beforeCommit) {
    file.Seek(file.RecordCount());
    file.WriteDurably(count, next, beforeCommit);
}

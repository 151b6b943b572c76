// The durable changes of TRecordFile: all or nothing, and on stable storage
// when they return, through the journal (data/RecordJournal.h).
#include "data/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

#include "data/Checksum.h"
#include "data/Errors.h"
#include "data/FileSystem.h"

namespace {

using namespace InOutCode;
constexpr std::int64_t ChunkRecords = 1024;  // 318 KiB a write

[[noreturn]] void Fail(int code) { throw EInOutError(code); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A journal is read by whatever opens the file next, from any folder.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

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
    if (count <= 0) return;
    FlushWrites();
    lastWriteEnd_ = -1;
    FileSystem& fs = CurrentFileSystem();
    const std::int64_t sizeBefore = FileSize();
    const std::int64_t offset = position_;
    const std::int64_t length = count * static_cast<std::int64_t>(RecordSize);
    const std::int64_t end = offset + length;
    // Every record written must be one a 32-bit seek can reach again.
    if (end - static_cast<std::int64_t>(RecordSize) > std::numeric_limits<std::int32_t>::max()) Fail(NegativeSeek);

    UndoChange change;
    change.file = key_;
    change.oldSize = sizeBefore;
    change.offset = offset;
    change.newEnd = std::max(sizeBefore, end);
    if (offset < sizeBefore) {
        change.oldBytes.resize(static_cast<std::size_t>(std::min(sizeBefore, end) - offset));
        const ssize_t got = fs.PRead(fd_, change.oldBytes.data(), change.oldBytes.size(), static_cast<off_t>(offset));
        if (got < 0) Fail(InOutCodeFor(errno));
        if (static_cast<std::size_t>(got) != change.oldBytes.size()) Fail(ReadBeyondEnd);
    }

    ArmedJournal journal(key_, change);
    readLength_ = 0;  // the file changes under the read-ahead
    try {
        // The records go out in chunks: a long run costs one call per chunk,
        // and memory stays the same whatever the count.
        std::vector<TEmpleado> chunk(static_cast<std::size_t>(std::min<std::int64_t>(count, ChunkRecords)));
        std::int64_t done = 0;
        for (std::int64_t given = 0; given < count;) {
            std::size_t filled = 0;
            while (filled < chunk.size() && given < count) {
                chunk[filled] = TEmpleado();
                next(chunk[filled++]);
                ++given;
            }
            const char* bytes = reinterpret_cast<const char*>(chunk.data());
            const std::int64_t chunkLength = static_cast<std::int64_t>(filled * RecordSize);
            for (std::int64_t written = 0; written < chunkLength;) {
                const ssize_t wrote = fs.PWrite(fd_, bytes + written, static_cast<std::size_t>(chunkLength - written),
                                                static_cast<off_t>(offset + done + written));
                if (wrote < 0) Fail(InOutCodeFor(errno));
                if (wrote == 0) Fail(DiskFull);
                written += wrote;
            }
            done += chunkLength;
        }
        if (beforeCommit) beforeCommit();
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        journal.Clear();
    } catch (...) {
        // Undone at once, so the file is as it was. If even that cannot be
        // done, the next open decides: it undoes the change while the entry
        // is there, and finds nothing to undo once its clearing was written.
        // The size kept here says which, for the caller to ask.
        size_ = journal.Cleared() ? std::max(sizeBefore, end) : -1;
        try {
            if (!change.oldBytes.empty() &&
                fs.PWrite(fd_, change.oldBytes.data(), change.oldBytes.size(), static_cast<off_t>(offset)) !=
                    static_cast<ssize_t>(change.oldBytes.size()))
                throw 0;
            if (fs.FTruncate(fd_, static_cast<off_t>(sizeBefore)) != 0) throw 0;
            size_ = sizeBefore;
            if (fs.Sync(fd_) != 0) throw 0;
            journal.Clear();
        } catch (...) {}
        throw;
    }
    size_ = std::max(sizeBefore, end);
    position_ = end;
}

void TRecordFile::RemoveRecordThrough(std::int32_t record, TRecordFile& scratch, TEmpleado& lastMoved) {
    RequireOpen(NotOpen);
    scratch.RequireOpen(NotOpen);
    FlushWrites();
    scratch.FlushWrites();
    FileSystem& fs = CurrentFileSystem();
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
        position_ = offset;
        TruncateDurably();
        position_ = 0;
        return;
    }

    // 1. The records that move go to the scratch file, which is synced with
    //    its folder entry: from here on it can finish the deletion.
    if (fs.FTruncate(scratch.fd_, 0) != 0) Fail(InOutCodeFor(errno));
    Checksum64 sum;
    CopyBytes(fd_, from, scratch.fd_, 0, moved, &sum);
    scratch.size_ = moved;
    scratch.Sync();
    scratch.SyncFolder();
    const ssize_t got = fs.PRead(scratch.fd_, &lastMoved, RecordSize, static_cast<off_t>(moved - RecordSize));
    if (got != static_cast<ssize_t>(RecordSize)) Fail(got < 0 ? InOutCodeFor(errno) : ReadBeyondEnd);

    // 2. The guard first: a start that cuts the scratch file must find it
    //    before the data file is touched. Then the data file's redo entry.
    RemovalChange change;
    change.file = key_;
    change.path = Absolute(name_);
    change.oldSize = size;
    change.offset = offset;
    change.moved = moved;
    change.scratch = scratch.key_;
    change.scratchPath = Absolute(scratch.name_);
    change.scratchChecksum = sum.Value();
    ArmedJournal guard(scratch.key_, key_);
    ArmedJournal journal(key_, change);

    // 3. The records move up in place: the file stays the file the user
    //    chose (links, mode, owner, extended attributes).
    try {
        CopyBytes(scratch.fd_, 0, fd_, offset, moved, nullptr);
        if (fs.FTruncate(fd_, static_cast<off_t>(offset + moved)) != 0) Fail(InOutCodeFor(errno));
        if (fs.Sync(fd_) != 0) Fail(InOutCodeFor(errno));
        journal.Clear();
    } catch (...) {
        // Finished at once from the scratch file if possible; if not, the
        // journal stays for the next open of either file to finish it.
        try {
            struct stat info {};
            if (fs.FStat(fd_, &info) == 0) SettleUnfinishedChange(fd_, key_, info.st_size, scratch.fd_);
        } catch (...) {}
        size_ = -1;
        throw;
    }
    guard.Remove();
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

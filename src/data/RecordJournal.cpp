#include "data/RecordJournal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "data/Checksum.h"
#include "data/Errors.h"
#include "data/FileSystem.h"

namespace {

using namespace InOutCode;

[[noreturn]] void Fail(int code) { throw EInOutError(code); }
[[noreturn]] void FailWithErrno() { Fail(InOutCodeFor(errno)); }

// The entry's layout: magic, kind, payload length, checksum, payload.
constexpr char Magic[8] = {'E', 'M', 'P', 'D', 'I', 'A', 'R', '1'};
constexpr std::size_t HeaderSize = 24;
constexpr std::size_t MaxEntry = 1 << 20;
enum Kind : std::uint32_t { Undo = 1, Removal = 2, Guard = 3 };

class Writer {
public:
    template <typename T>
    void Put(const T& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutText(const std::string& text) {
        Put(static_cast<std::uint32_t>(text.size()));
        bytes += text;
    }
    void PutKey(const FileKey& key) {
        Put(key.device);
        Put(key.inode);
    }
    std::string bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    T Get() {
        T value{};
        if (bytes_.size() - at_ < sizeof value) {
            ok = false;
            return value;
        }
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string GetText() {
        const auto size = Get<std::uint32_t>();
        if (!ok || bytes_.size() - at_ < size) {
            ok = false;
            return {};
        }
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        return text;
    }
    FileKey GetKey() {
        FileKey key;
        key.device = Get<std::uint64_t>();
        key.inode = Get<std::uint64_t>();
        return key;
    }
    bool ok = true;

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::uint64_t SumOf(std::uint32_t kind, const std::string& payload) {
    Checksum64 sum;
    sum.Add(Magic, sizeof Magic);
    sum.Add(&kind, sizeof kind);
    const auto length = static_cast<std::uint32_t>(payload.size());
    sum.Add(&length, sizeof length);
    sum.Add(payload.data(), payload.size());
    return sum.Value();
}

std::string Entry(std::uint32_t kind, const std::string& payload) {
    Writer w;
    w.bytes.append(Magic, sizeof Magic);
    w.Put(kind);
    w.Put(static_cast<std::uint32_t>(payload.size()));
    w.Put(SumOf(kind, payload));
    return w.bytes + payload;
}

std::string Encode(const UndoChange& c) {
    Writer w;
    w.PutKey(c.file);
    w.Put(c.oldSize);
    w.Put(c.offset);
    w.Put(c.newEnd);
    w.PutText(c.oldBytes);
    return Entry(Undo, w.bytes);
}

std::string Encode(const RemovalChange& c) {
    Writer w;
    w.PutKey(c.file);
    w.PutText(c.path);
    w.Put(c.oldSize);
    w.Put(c.offset);
    w.Put(c.moved);
    w.PutKey(c.scratch);
    w.PutText(c.scratchPath);
    w.Put(c.scratchChecksum);
    return Entry(Removal, w.bytes);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string PathFor(const FileKey& key) {
    return JournalFolder() + "/" + std::to_string(key.device) + "-" + std::to_string(key.inode);
}

FileKey KeyOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Makes the folder and those above it that are missing; each one made is
// synced into its parent, so the journal's folder survives a power cut.
void MakeFolders(const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    if (fs.Stat(path.c_str(), &info) == 0) return;
    if (errno != ENOENT) FailWithErrno();
    const std::string parent = FolderOf(path);
    if (parent != path) MakeFolders(parent);
    if (fs.MakeFolder(path.c_str(), 0700) != 0 && errno != EEXIST) FailWithErrno();
    if (fs.SyncFolder(parent.c_str()) != 0) FailWithErrno();
}

void WriteAll(int fd, const char* bytes, std::size_t size, std::int64_t offset) {
    const ssize_t wrote = CurrentFileSystem().PWrite(fd, bytes, size, static_cast<off_t>(offset));
    if (wrote < 0) FailWithErrno();
    if (static_cast<std::size_t>(wrote) != size) Fail(DiskFull);
}

void ReadAll(int fd, char* bytes, std::size_t size, std::int64_t offset) {
    const ssize_t got = CurrentFileSystem().PRead(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0) FailWithErrno();
    if (static_cast<std::size_t>(got) != size) Fail(ReadBeyondEnd);
}

void SyncOrFail(int fd) {
    if (CurrentFileSystem().Sync(fd) != 0) FailWithErrno();
}

// An entry read from a journal's file, if it holds a whole, valid one.
struct ReadEntry {
    std::uint32_t kind = 0;
    std::string payload;
};

// Opens the journal of `key`: -1 when there is none.
int OpenJournal(const FileKey& key, std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    path = PathFor(key);
    struct stat info {};
    if (fs.Stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        FailWithErrno();
    }
    const int fd = fs.Open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return -1;
        FailWithErrno();
    }
    return fd;
}

// The entry in the journal open as `fd`; kind 0 when it holds none (cleared,
// torn, or not a journal at all).
ReadEntry Load(int fd) {
    FileSystem& fs = CurrentFileSystem();
    char header[HeaderSize];
    const ssize_t got = fs.PRead(fd, header, HeaderSize, 0);
    if (got < 0) FailWithErrno();
    ReadEntry entry;
    if (static_cast<std::size_t>(got) < HeaderSize || std::memcmp(header, Magic, sizeof Magic) != 0) return entry;
    Reader r(std::string_view(header + sizeof Magic, HeaderSize - sizeof Magic));
    const auto kind = r.Get<std::uint32_t>();
    const auto length = r.Get<std::uint32_t>();
    const auto sum = r.Get<std::uint64_t>();
    if (length > MaxEntry) return entry;
    std::string payload(length, '\0');
    const ssize_t more = fs.PRead(fd, payload.data(), length, HeaderSize);
    if (more < 0) FailWithErrno();
    if (static_cast<std::size_t>(more) != length || SumOf(kind, payload) != sum) return entry;
    entry.kind = kind;
    entry.payload = std::move(payload);
    return entry;
}

void ClearJournal(int fd) {
    const char zeros[sizeof Magic] = {};
    WriteAll(fd, zeros, sizeof zeros, 0);
    SyncOrFail(fd);
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    explicit Descriptor(int f = -1) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) CurrentFileSystem().Close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

bool IsLockConflict(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

void LockOrFail(int fd, short type) {
    struct flock lock = WholeFile(type);
    if (CurrentFileSystem().Lock(fd, F_OFD_SETLK, &lock) != 0 && IsLockConflict(errno)) Fail(SharingViolation);
}

bool DecodeUndo(const std::string& payload, UndoChange& c) {
    Reader r(payload);
    c.file = r.GetKey();
    c.oldSize = r.Get<std::int64_t>();
    c.offset = r.Get<std::int64_t>();
    c.newEnd = r.Get<std::int64_t>();
    c.oldBytes = r.GetText();
    return r.ok;
}

bool DecodeRemoval(const std::string& payload, RemovalChange& c) {
    Reader r(payload);
    c.file = r.GetKey();
    c.path = r.GetText();
    c.oldSize = r.Get<std::int64_t>();
    c.offset = r.Get<std::int64_t>();
    c.moved = r.Get<std::int64_t>();
    c.scratch = r.GetKey();
    c.scratchPath = r.GetText();
    c.scratchChecksum = r.Get<std::uint64_t>();
    return r.ok;
}

// The scratch file of a deletion, checked to hold exactly the records it
// held when the deletion began. Opened here unless the caller holds it.
int OpenScratchFor(const RemovalChange& c, int heldScratch, Descriptor& owned) {
    FileSystem& fs = CurrentFileSystem();
    int fd = heldScratch;
    if (fd < 0) {
        // Only read, and checked below: no lock is needed, and none is
        // taken, since the program that began the deletion may still hold
        // its scratch file open.
        owned.fd = fs.Open(c.scratchPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (owned.fd < 0) Fail(errno == ENOENT ? DeviceError : InOutCodeFor(errno));
        fd = owned.fd;
    }
    struct stat info {};
    if (fs.FStat(fd, &info) != 0) FailWithErrno();
    if (!(KeyOf(info) == c.scratch) || info.st_size != c.moved)
        Fail(DeviceError);  // the records the deletion needs are gone: the file cannot be made whole
    Checksum64 sum;
    std::vector<char> buffer(1 << 20);
    for (std::int64_t at = 0; at < c.moved;) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(buffer.size(), c.moved - at));
        ReadAll(fd, buffer.data(), piece, at);
        sum.Add(buffer.data(), piece);
        at += static_cast<std::int64_t>(piece);
    }
    if (sum.Value() != c.scratchChecksum) Fail(DeviceError);
    return fd;
}

std::int64_t Settle(int fd, const FileKey& key, std::int64_t size, int heldScratch);

// A scratch file's guard: the deletion it points to is settled first, on
// the data file found by the path that deletion recorded.
void SettleGuard(int scratchFd, const FileKey& scratchKey, const std::string& payload, const std::string& guardPath) {
    FileSystem& fs = CurrentFileSystem();
    Reader r(payload);
    const FileKey guarded = r.GetKey();
    const FileKey data = r.GetKey();
    bool pending = false;
    RemovalChange change;
    if (r.ok && guarded == scratchKey) {
        std::string dataJournalPath;
        Descriptor journal(OpenJournal(data, dataJournalPath));
        if (journal.fd >= 0) {
            const ReadEntry entry = Load(journal.fd);
            pending = entry.kind == Removal && DecodeRemoval(entry.payload, change) && change.scratch == scratchKey &&
                      change.file == data;
        }
    }
    if (pending) {
        Descriptor dataFd(fs.Open(change.path.c_str(), O_RDWR | O_CLOEXEC, 0));
        if (dataFd.fd < 0) FailWithErrno();
        LockOrFail(dataFd.fd, F_WRLCK);
        struct stat info {};
        if (fs.FStat(dataFd.fd, &info) != 0) FailWithErrno();
        if (!(KeyOf(info) == data)) Fail(FileNotFound);  // the data file is no longer where the deletion found it
        Settle(dataFd.fd, data, info.st_size, scratchFd);
    }
    // Settled, or stale: the guard has done its work.
    fs.Unlink(guardPath.c_str());
}

std::int64_t SettleUndo(int fd, const UndoChange& c, std::int64_t size, int journal) {
    const bool fits = size >= c.oldSize && size <= std::max(c.oldSize, c.newEnd) &&
                      c.offset + static_cast<std::int64_t>(c.oldBytes.size()) <= c.oldSize;
    if (fits) {
        if (!c.oldBytes.empty()) WriteAll(fd, c.oldBytes.data(), c.oldBytes.size(), c.offset);
        if (CurrentFileSystem().FTruncate(fd, static_cast<off_t>(c.oldSize)) != 0) FailWithErrno();
        SyncOrFail(fd);
        size = c.oldSize;
    }
    // Not fitting means the entry does not describe this file: never applied.
    ClearJournal(journal);
    return size;
}

std::int64_t SettleRemoval(int fd, const RemovalChange& c, std::int64_t size, int journal, int heldScratch) {
    const std::int64_t newSize = c.offset + c.moved;
    if (size == c.oldSize || size == newSize) {
        Descriptor owned;
        const int scratch = OpenScratchFor(c, heldScratch, owned);
        CopyBytes(scratch, 0, fd, c.offset, c.moved, nullptr);
        if (CurrentFileSystem().FTruncate(fd, static_cast<off_t>(newSize)) != 0) FailWithErrno();
        SyncOrFail(fd);
        size = newSize;
    }
    ClearJournal(journal);
    CurrentFileSystem().Unlink(PathFor(c.scratch).c_str());
    return size;
}

std::int64_t Settle(int fd, const FileKey& key, std::int64_t size, int heldScratch) {
    std::string path;
    Descriptor journal(OpenJournal(key, path));
    if (journal.fd < 0) return size;
    const ReadEntry entry = Load(journal.fd);
    switch (entry.kind) {
        case Undo: {
            UndoChange change;
            if (DecodeUndo(entry.payload, change) && change.file == key)
                return SettleUndo(fd, change, size, journal.fd);
            break;
        }
        case Removal: {
            RemovalChange change;
            if (DecodeRemoval(entry.payload, change) && change.file == key)
                return SettleRemoval(fd, change, size, journal.fd, heldScratch);
            break;
        }
        case Guard: SettleGuard(fd, key, entry.payload, path); break;
        default: break;
    }
    return size;
}

}  // namespace

std::string JournalFolder() {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home && home[0] != '\0') {
            base = home;
        } else if (const struct passwd* user = getpwuid(getuid())) {
            base = user->pw_dir;
        }
        base += "/.local/state";
    }
    return base + "/empleados";
}

ArmedJournal::ArmedJournal(const FileKey& key, const UndoChange& change) { Write(key, Encode(change)); }

ArmedJournal::ArmedJournal(const FileKey& key, const RemovalChange& change) { Write(key, Encode(change)); }

ArmedJournal::ArmedJournal(const FileKey& scratch, const FileKey& data) {
    Writer w;
    w.PutKey(scratch);
    w.PutKey(data);
    Write(scratch, Entry(Guard, w.bytes));
}

void ArmedJournal::Write(const FileKey& key, const std::string& entry) {
    FileSystem& fs = CurrentFileSystem();
    path_ = PathFor(key);
    // The journal of a file is kept from one change to the next: writing
    // over it costs one sync, making it anew two.
    bool made = false;
    fd_ = fs.Open(path_.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd_ < 0) {
        if (errno != ENOENT) FailWithErrno();
        MakeFolders(JournalFolder());
        fd_ = fs.Open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) FailWithErrno();
        made = true;
    }
    try {
        WriteAll(fd_, entry.data(), entry.size(), 0);
        SyncOrFail(fd_);
        if (made && fs.SyncFolder(JournalFolder().c_str()) != 0) FailWithErrno();
    } catch (...) {
        // The change never began: take the entry back as far as possible.
        try {
            ClearJournal(fd_);
        } catch (...) {}
        fs.Close(fd_);
        fd_ = -1;
        throw;
    }
}

ArmedJournal::~ArmedJournal() {
    if (fd_ >= 0) CurrentFileSystem().Close(fd_);
}

void ArmedJournal::Clear() {
    const char zeros[sizeof Magic] = {};
    WriteAll(fd_, zeros, sizeof zeros, 0);
    cleared_ = true;
    SyncOrFail(fd_);
}

void ArmedJournal::Remove() { CurrentFileSystem().Unlink(path_.c_str()); }

std::int64_t SettleUnfinishedChange(int fd, const FileKey& key, std::int64_t size, int heldScratch) {
    return Settle(fd, key, size, heldScratch);
}

void SettleScratchGuard(int fd, const FileKey& key) {
    std::string path;
    Descriptor journal(OpenJournal(key, path));
    if (journal.fd < 0) return;
    const ReadEntry entry = Load(journal.fd);
    if (entry.kind == Guard) SettleGuard(fd, key, entry.payload, path);
}

void CopyBytes(int in, std::int64_t inOffset, int out, std::int64_t outOffset, std::int64_t length, Checksum64* sum) {
    FileSystem& fs = CurrentFileSystem();
    constexpr std::int64_t Piece = 1 << 20;
    // The disk starts writing each few megabytes while the next are copied,
    // so the sync that follows waits for little more than the last of them.
    constexpr std::int64_t WritebackStep = 8 << 20;
    std::vector<char> buffer(static_cast<std::size_t>(std::min(Piece, std::max<std::int64_t>(length, 1))));
    std::int64_t writtenBack = 0;
    for (std::int64_t done = 0; done < length;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(buffer.size(), length - done));
        ReadAll(in, buffer.data(), size, inOffset + done);
        if (sum) sum->Add(buffer.data(), size);
        WriteAll(out, buffer.data(), size, outOffset + done);
        done += static_cast<std::int64_t>(size);
        if (done - writtenBack >= WritebackStep || done == length) {
            fs.StartWriteback(out, static_cast<off_t>(outOffset + writtenBack), static_cast<off_t>(done - writtenBack));
            writtenBack = done;
        }
    }
}

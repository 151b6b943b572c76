#include "data/RecordJournal.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "data/ByteBuffer.h"
#include "data/Checksum.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/JournalWriter.h"
#include "data/Posix.h"
#include "data/TEmpleado.h"

namespace {

using namespace InOutCode;

// The entry's first eight bytes. Entries of the earlier format ('2', without
// the writer's identity) are still read and applied.
constexpr char Magic[8] = {'E', 'M', 'P', 'D', 'I', 'A', 'R', '3'};
constexpr char EarlierMagic[8] = {'E', 'M', 'P', 'D', 'I', 'A', 'R', '2'};
constexpr std::size_t HeaderSize = 32;  // magic, kind, meta length, bulk length, checksum
constexpr std::uint32_t MaxMeta = 64u << 20;
constexpr std::int64_t Sector = 512;
constexpr std::int64_t Neighbourhood = 4096;  // the anchors' reach around a change
// Bytes read or written at a time. Small enough that a piece read is still
// in the processor's cache when it is checksummed and written out again: a
// megabyte made every copy of a large change three times as slow.
constexpr std::size_t Piece = 64 << 10;
constexpr std::int64_t Record = static_cast<std::int64_t>(RecordSize);
const char* const BesideSuffix = ".diario";
const char* const SetAsideMark = ".apartado-";
// An entry whose before image is being put back takes this name first (J9).
const char* const UndoingSuffix = ".deshaciendo";

JournalNoticeSink& Sink() {
    static JournalNoticeSink sink;
    return sink;
}

void Tell(const std::string& text) {
    if (Sink()) Sink()(text);
}

// ---------------------------------------------------------------------------
// The entry, and the one description of its fields that both writes and
// reads it.

struct Anchor {
    std::int64_t from = 0, to = 0;
    std::uint64_t sum = 0;
};

struct Entry {
    std::uint32_t kind = 0;  // PendingChange::Kind + 1
    std::uint32_t version = 3;
    ChangeWriter writer;   // version 3 on
    std::string dataPath;  // the data file's real path when the change began
    std::int64_t oldSize = 0, offset = 0, end = 0, newSize = 0;
    std::vector<Anchor> anchors;
    // The bulk: the before image of [offset, offset + beforeLength), then,
    // for a write, the new bytes of [offset, offset + afterLength) as far as
    // they were known when the change began.
    std::uint64_t beforeLength = 0;
    std::uint64_t afterLength = 0;
    // A field change: bytes [fieldFrom, fieldTo) of each record of [offset,
    // end) took one value. Its before image is those bytes alone, record
    // after record; its after bytes are the value, then the checksum of the
    // records' other bytes (FieldsKept).
    std::int64_t fieldFrom = 0, fieldTo = 0;

    bool IsRemoval() const { return kind == static_cast<std::uint32_t>(PendingChange::Kind::Removal) + 1; }
    bool IsFields() const { return kind == static_cast<std::uint32_t>(PendingChange::Kind::Fields) + 1; }
    std::size_t FieldWidth() const { return static_cast<std::size_t>(fieldTo - fieldFrom); }
    // The bytes the change may have written: [offset, touchedEnd).
    std::int64_t TouchedEnd() const { return IsRemoval() ? oldSize : end; }
};

// The fields in order, each in this computer's byte order: integers of 8
// bytes, a text as its length (8 bytes) and its bytes, a list as its count
// and its members. An entry is only ever read where a computer of the same
// byte order can write the data file.
template <class Io>
void Describe(Io& io, Entry& e) {
    if (e.version >= 3) {
        io(e.writer.host);
        io(e.writer.bootId);
        io(e.writer.pid);
        io(e.writer.started);
    }
    io(e.dataPath);
    io(e.oldSize);
    io(e.offset);
    io(e.end);
    io(e.newSize);
    io(e.anchors);
    io(e.beforeLength);
    io(e.afterLength);
    if (e.IsFields()) {
        io(e.fieldFrom);
        io(e.fieldTo);
    }
}

class Encoder {
public:
    void operator()(const std::int64_t& v) { Raw(&v, sizeof v); }
    void operator()(const std::uint64_t& v) { Raw(&v, sizeof v); }
    void operator()(const std::string& v) {
        (*this)(static_cast<std::uint64_t>(v.size()));
        bytes += v;
    }
    void operator()(const std::vector<Anchor>& v) {
        (*this)(static_cast<std::uint64_t>(v.size()));
        for (const Anchor& a : v) {
            (*this)(a.from);
            (*this)(a.to);
            (*this)(a.sum);
        }
    }
    void operator()(const std::vector<std::uint64_t>& v) {
        (*this)(static_cast<std::uint64_t>(v.size()));
        Raw(v.data(), v.size() * sizeof(std::uint64_t));
    }
    std::string bytes;

private:
    void Raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}
    void operator()(std::int64_t& v) { Raw(&v, sizeof v); }
    void operator()(std::uint64_t& v) { Raw(&v, sizeof v); }
    void operator()(std::string& v) {
        const std::uint64_t n = Count(1);
        if (ok) v.assign(bytes_.substr(at_, n)), at_ += n;
    }
    void operator()(std::vector<Anchor>& v) {
        const std::uint64_t n = Count(3 * sizeof(std::int64_t));
        v.assign(ok ? n : 0, Anchor{});
        for (Anchor& a : v) {
            (*this)(a.from);
            (*this)(a.to);
            (*this)(a.sum);
        }
    }
    void operator()(std::vector<std::uint64_t>& v) {
        const std::uint64_t n = Count(sizeof(std::uint64_t));
        v.assign(ok ? n : 0, 0);
        if (ok) Raw(v.data(), n * sizeof(std::uint64_t));
    }
    bool ok = true;
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::uint64_t Count(std::size_t each) {
        std::uint64_t n = 0;
        (*this)(n);
        if (ok && n > (bytes_.size() - at_) / each) ok = false;
        return ok ? n : 0;
    }
    void Raw(void* p, std::size_t n) {
        if (!ok || bytes_.size() - at_ < n) {
            ok = false;
            return;
        }
        std::memcpy(p, bytes_.data() + at_, n);
        at_ += n;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct Header {
    std::uint32_t kind = 0;
    std::uint32_t metaLength = 0;
    std::uint64_t bulkLength = 0;
};

// The checksum covers the header's fields, the description and the bulk.
Checksum64 StartSum(const Header& h, const char* magic = Magic) {
    Checksum64 sum;
    sum.Add(magic, sizeof Magic);
    sum.Add(&h.kind, sizeof h.kind);
    sum.Add(&h.metaLength, sizeof h.metaLength);
    sum.Add(&h.bulkLength, sizeof h.bulkLength);
    return sum;
}

std::string HeaderBytes(const Header& h, std::uint64_t sum) {
    std::string bytes(Magic, sizeof Magic);
    bytes.append(reinterpret_cast<const char*>(&h.kind), sizeof h.kind);
    bytes.append(reinterpret_cast<const char*>(&h.metaLength), sizeof h.metaLength);
    bytes.append(reinterpret_cast<const char*>(&h.bulkLength), sizeof h.bulkLength);
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    return bytes;
}

std::uint64_t SumOf(const char* bytes, std::size_t size) {
    Checksum64 sum;
    sum.Add(bytes, size);
    return sum.Value();
}

// ---------------------------------------------------------------------------
// Where a data file's entry lives.

struct Places {
    std::string dataPath;  // real, absolute
    std::string beside;    // in the data file's folder
    std::string fallback;  // in the account's state folder
};

std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

Places PlacesFor(const std::string& dataName, const struct stat& info) {
    Places places;
    if (!CurrentFileSystem().RealPath(dataName.c_str(), places.dataPath)) places.dataPath = Absolute(dataName);
    std::string base = BaseNameOf(places.dataPath);
    // A name is at most 255 bytes: a long one keeps its start and a checksum.
    if (base.size() > 200) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(SumOf(base.data(), base.size())));
        base = base.substr(0, 180) + "-" + hex;
    }
    places.beside = FolderOf(places.dataPath) + "/." + base + BesideSuffix;
    const FileKey key = KeyOf(info);
    places.fallback = JournalFolder() + "/" + std::to_string(key.device) + "-" + std::to_string(key.inode);
    return places;
}

bool Exists(const std::string& path) {
    struct stat info {};
    if (CurrentFileSystem().Stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    FailWithErrno();
}

void SyncFolderOf(const std::string& path) {
    if (CurrentFileSystem().SyncFolder(FolderOf(path).c_str()) != 0) FailWithErrno();
}

// Makes the folder and those above it that are missing; each one made is
// synced into its parent, so the folder survives a power cut.
void MakeFolders(const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    if (Exists(path)) return;
    const std::string parent = FolderOf(path);
    if (parent != path) MakeFolders(parent);
    if (fs.MakeFolder(path.c_str(), 0700) != 0 && errno != EEXIST) FailWithErrno();
    if (fs.SyncFolder(parent.c_str()) != 0) FailWithErrno();
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// ---------------------------------------------------------------------------
// Reading an entry back.

enum class Found {
    None,       // no entry
    Untrusted,  // written by an account that cannot write the data file
    Torn,       // cut before its header and checksum were on the disk (J6)
    Unknown,    // whole, but not an entry this program can apply
    Whole,
};

struct Loaded {
    Descriptor fd;
    Found found = Found::None;
    Entry entry;
    std::uint64_t bulkAt = 0;
    uid_t owner = 0;
};

// Whether account `uid` belongs to group `gid`.
bool InGroup(uid_t uid, gid_t gid) {
    struct passwd entry {};
    struct passwd* user = nullptr;
    std::vector<char> text(16384);
    if (getpwuid_r(uid, &entry, text.data(), text.size(), &user) != 0 || !user) return false;
    if (user->pw_gid == gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// An entry is only trusted from an account that could have changed the data
// file itself: its owner, the administrator, this account, or anyone its
// permissions let write it (a member of its group where the group may
// write, anyone where all may). Anything else was not a change of this file
// and is never applied over it.
bool TrustedOwner(const struct stat& journal, const struct stat* data) {
    const uid_t uid = journal.st_uid;
    if (uid == geteuid() || uid == 0) return true;
    if (!data) return false;
    if (uid == data->st_uid) return true;
    if (data->st_mode & S_IWOTH) return true;
    return (data->st_mode & S_IWGRP) && InGroup(uid, data->st_gid);
}

std::string AccountName(uid_t uid) {
    struct passwd entry {};
    struct passwd* user = nullptr;
    std::vector<char> text(16384);
    if (getpwuid_r(uid, &entry, text.data(), text.size(), &user) == 0 && user) return user->pw_name;
    return std::to_string(uid);
}

// Opens and checks the entry at `path`: no descriptor when there is none.
Loaded Load(const std::string& path, const struct stat* data) {
    FileSystem& fs = CurrentFileSystem();
    Loaded loaded;
    loaded.fd.Reset(fs.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0));
    if (!loaded.fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) return loaded;
        if (errno == ELOOP) {  // a symbolic link under the entry's name: never followed, never applied
            loaded.found = Found::Unknown;
            return loaded;
        }
        FailWithErrno();
    }
    struct stat info {};
    if (fs.FStat(loaded.fd.get(), &info) != 0) FailWithErrno();
    loaded.owner = info.st_uid;
    if (!S_ISREG(info.st_mode)) {
        loaded.found = Found::Unknown;
        return loaded;
    }
    if (!TrustedOwner(info, data)) {
        loaded.found = Found::Untrusted;
        return loaded;
    }
    // The header is written last (J1): an entry without it, or whose bytes
    // do not add up to its checksum, was cut while being written.
    loaded.found = Found::Torn;
    char header[HeaderSize];
    const ssize_t got = fs.PRead(loaded.fd.get(), header, HeaderSize, 0);
    if (got < 0) FailWithErrno();
    if (static_cast<std::size_t>(got) < HeaderSize) return loaded;
    const bool current = std::memcmp(header, Magic, sizeof Magic) == 0;
    const bool earlier = std::memcmp(header, EarlierMagic, sizeof Magic) == 0;
    if (!current && !earlier) {
        const bool blank = std::all_of(header, header + sizeof Magic, [](char c) { return c == 0; });
        if (!blank) loaded.found = Found::Unknown;
        return loaded;
    }
    Header h;
    std::uint64_t sum = 0;
    std::memcpy(&h.kind, header + 8, 4);
    std::memcpy(&h.metaLength, header + 12, 4);
    std::memcpy(&h.bulkLength, header + 16, 8);
    std::memcpy(&sum, header + 24, 8);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A header on the disk before the rest of the entry: a cut before J1's sync.
    if (h.metaLength > MaxMeta || HeaderSize + h.metaLength > size || h.bulkLength != size - HeaderSize - h.metaLength)
        return loaded;
    std::string meta(h.metaLength, '\0');
    const ssize_t more = fs.PRead(loaded.fd.get(), meta.data(), meta.size(), HeaderSize);
    if (more < 0) FailWithErrno();
    if (static_cast<std::size_t>(more) != meta.size()) return loaded;
    Checksum64 check = StartSum(h, current ? Magic : EarlierMagic);
    check.Add(meta.data(), meta.size());
    ByteBuffer buffer(Piece);
    for (std::uint64_t at = 0; at < h.bulkLength;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, h.bulkLength - at));
        ReadExactly(loaded.fd.get(), buffer.data(), n, static_cast<std::int64_t>(HeaderSize + h.metaLength + at));
        check.Add(buffer.data(), n);
        at += n;
    }
    if (check.Value() != sum) return loaded;
    Decoder decoder(meta);
    loaded.entry.kind = h.kind;
    loaded.entry.version = current ? 3 : 2;
    Describe(decoder, loaded.entry);
    const Entry& e = loaded.entry;
    const bool fields = e.fieldFrom >= 0 && e.fieldFrom < e.fieldTo && e.fieldTo <= Record && e.offset % Record == 0 &&
                        e.end > e.offset && (e.end - e.offset) % Record == 0 && e.end <= e.oldSize &&
                        e.newSize == e.oldSize &&
                        e.beforeLength == static_cast<std::uint64_t>((e.end - e.offset) / Record) * e.FieldWidth() &&
                        e.afterLength == e.FieldWidth() + sizeof(std::uint64_t);
    const bool valid =
        decoder.ok && decoder.AtEnd() && (h.kind == 1 || h.kind == 2 || h.kind == 3) && e.oldSize >= 0 &&
        e.offset >= 0 && e.offset <= e.oldSize && e.end >= e.offset && e.newSize >= 0 &&
        e.beforeLength + e.afterLength == h.bulkLength &&
        e.offset + static_cast<std::int64_t>(e.beforeLength) <= e.oldSize &&
        (e.IsFields() ? fields : e.offset + static_cast<std::int64_t>(e.afterLength) <= e.end) &&
        (!e.IsRemoval() || (e.offset + static_cast<std::int64_t>(e.beforeLength) == e.oldSize && e.afterLength == 0 &&
                            e.oldSize - e.offset >= Record && e.newSize == e.oldSize - Record));
    // Whole, yet not a change this program knows how to undo.
    loaded.found = valid ? Found::Whole : Found::Unknown;
    loaded.bulkAt = HeaderSize + h.metaLength;
    return loaded;
}

// Whether the writer of a loaded entry may still be at work on it.
enum class Liveness { Ended, Running, Unknowable };

// Takes the entry's lock, shared, for as long as `loaded` is open: a writer
// holds it exclusively from the entry's creation to its removal (J10).
Liveness WriterOf(const Loaded& loaded, const std::string& dataPath) {
    if (!TryLock(loaded.fd.get(), 0, F_RDLCK)) return Liveness::Running;
    if (loaded.found != Found::Whole || loaded.entry.version < 3) return Liveness::Ended;
    // The lock was free. Where locks may not reach its writer, the entry
    // itself says who wrote it.
    const ChangeWriter& w = loaded.entry.writer;
    if (w.host == ThisHost()) {
        if (w.bootId != ThisBoot() || w.pid == getpid()) return Liveness::Ended;  // restarted since; or us
        return w.pid > 0 && StartOf(w.pid) == w.started && w.started != 0 ? Liveness::Running : Liveness::Ended;
    }
    return LocksReachOtherComputers(dataPath) ? Liveness::Ended : Liveness::Unknowable;
}

// ---------------------------------------------------------------------------
// Does the file hold a state this change can have left? (J4)

class Images {
public:
    Images(const Entry& e, int journal, std::uint64_t bulkAt) : e_(e), journal_(journal), bulkAt_(bulkAt) {}
    // The before image of [from, from + n): the bytes kept, zeros past the
    // old end (what a grown file shows where a write never landed).
    void Before(std::int64_t from, std::size_t n, char* into) const { Copy(from, n, into, e_.beforeLength, 0); }
    // The after image of [from, from + n), where it is known (AfterKnown).
    void After(std::int64_t from, std::size_t n, char* into) const {
        if (e_.IsRemoval()) {
            // The records moved up one place; past the new end nothing was written.
            const std::int64_t moved = std::clamp<std::int64_t>(e_.newSize - from, 0, static_cast<std::int64_t>(n));
            Before(from + Record, static_cast<std::size_t>(moved), into);
            Before(from + moved, n - static_cast<std::size_t>(moved), into + moved);
        } else {
            Copy(from, n, into, e_.afterLength, e_.beforeLength);
        }
    }
    bool AfterKnown(std::int64_t to) const {
        return e_.IsRemoval() || to <= e_.offset + static_cast<std::int64_t>(e_.afterLength);
    }

private:
    void Copy(std::int64_t from, std::size_t n, char* into, std::uint64_t length, std::uint64_t at) const {
        std::memset(into, 0, n);
        const std::int64_t end = e_.offset + static_cast<std::int64_t>(length);
        const std::int64_t to = std::min<std::int64_t>(from + static_cast<std::int64_t>(n), end);
        if (to > from)
            ReadExactly(journal_, into, static_cast<std::size_t>(to - from),
                        static_cast<std::int64_t>(bulkAt_ + at) + (from - e_.offset));
    }
    const Entry& e_;
    int journal_;
    std::uint64_t bulkAt_;
};

// Whether `file` holds what a write of `after` over `before` can leave: the
// old bytes, the new ones, or the new ones up to a point and the old ones
// after it (a write cut off part-way, by a crash or at a sector).
bool OldNewOrTorn(const char* file, const char* before, const char* after, std::size_t n) {
    std::size_t same = 0;
    while (same < n && file[same] == after[same]) ++same;
    return std::memcmp(file + same, before + same, n - same) == 0;
}

// The file is the one the change began on: its size is one the change or
// its undoing can leave, and the bytes beside the change that neither
// touches are as they were.
bool SameFile(const Entry& e, int data, std::int64_t size) {
    if (size < std::min(e.oldSize, e.newSize) || size > std::max(e.oldSize, e.newSize)) return false;
    ByteBuffer file(2 * Neighbourhood);
    for (const Anchor& a : e.anchors) {
        if (a.to > size || a.from < 0 || a.to < a.from || a.to - a.from > Neighbourhood * 2) return false;
        const auto n = static_cast<std::size_t>(a.to - a.from);
        ReadExactly(data, file.data(), n, a.from);
        if (SumOf(file.data(), n) != a.sum) return false;
    }
    return true;
}

// A field change goes through the records as many at a time as a piece holds.
constexpr std::int64_t FieldRecordsAtATime = static_cast<std::int64_t>(Piece) / Record;

// What a field change keeps after its before image: the value the field
// took, and the checksum of the records' other bytes.
struct FieldsAfter {
    std::string value;
    std::uint64_t kept = 0;
};

FieldsAfter ReadFieldsAfter(const Entry& e, int journal, std::uint64_t bulkAt) {
    FieldsAfter after;
    after.value.resize(e.FieldWidth());
    const auto at = static_cast<std::int64_t>(bulkAt + e.beforeLength);
    ReadExactly(journal, after.value.data(), after.value.size(), at);
    ReadExactly(journal, &after.kept, sizeof after.kept, at + static_cast<std::int64_t>(e.FieldWidth()));
    return after;
}

// Adds to `sum` the bytes of `count` records other than the field's.
void AddKept(Checksum64& sum, const Entry& e, const char* records, std::int64_t count) {
    for (std::int64_t r = 0; r < count; ++r) {
        const char* record = records + r * Record;
        sum.Add(record, static_cast<std::size_t>(e.fieldFrom));
        sum.Add(record + e.fieldTo, static_cast<std::size_t>(Record - e.fieldTo));
    }
}

// The field's before bytes of the records from `at` on, `count` of them.
void ReadFieldsBefore(const Entry& e, int journal, std::uint64_t bulkAt, std::int64_t at, std::int64_t count,
                      char* into) {
    const auto width = static_cast<std::int64_t>(e.FieldWidth());
    ReadExactly(journal, into, static_cast<std::size_t>(count * width),
                static_cast<std::int64_t>(bulkAt) + (at - e.offset) / Record * width);
}

// Whether the file holds what a field change can have left: every other
// byte of its records as it was, and in each sector the pieces of fields
// it holds old, new, or new up to a point.
bool FieldsFit(const Entry& e, int data, int journal, std::uint64_t bulkAt, std::int64_t size) {
    if (!SameFile(e, data, size)) return false;
    const FieldsAfter after = ReadFieldsAfter(e, journal, bulkAt);
    const auto width = static_cast<std::int64_t>(e.FieldWidth());
    ByteBuffer file(Piece), before(Piece);
    Checksum64 kept;
    for (std::int64_t at = e.offset; at < e.end;) {
        const std::int64_t count = std::min(FieldRecordsAtATime, (e.end - at) / Record);
        ReadExactly(data, file.data(), static_cast<std::size_t>(count * Record), at);
        ReadFieldsBefore(e, journal, bulkAt, at, count, before.data());
        AddKept(kept, e, file.data(), count);
        for (std::int64_t r = 0; r < count; ++r) {
            const std::int64_t field = at + r * Record + e.fieldFrom;
            for (std::int64_t p = field; p < field + width;) {
                const std::int64_t stop = std::min((p / Sector + 1) * Sector, field + width);
                const auto in = static_cast<std::size_t>(p - field);
                if (!OldNewOrTorn(file.data() + (p - at), before.data() + r * width + in, after.value.data() + in,
                                  static_cast<std::size_t>(stop - p)))
                    return false;
                p = stop;
            }
        }
        at += count * Record;
    }
    return kept.Value() == after.kept;
}

// Puts a field change's before bytes back; a piece whose fields already hold
// them is not written. Returns whether anything was.
bool RestoreFields(const Entry& e, int data, int journal, std::uint64_t bulkAt) {
    const std::size_t width = e.FieldWidth();
    ByteBuffer file(Piece), before(Piece);
    bool wrote = false;
    for (std::int64_t at = e.offset; at < e.end;) {
        const std::int64_t count = std::min(FieldRecordsAtATime, (e.end - at) / Record);
        const auto n = static_cast<std::size_t>(count * Record);
        ReadExactly(data, file.data(), n, at);
        ReadFieldsBefore(e, journal, bulkAt, at, count, before.data());
        bool differs = false;
        for (std::int64_t r = 0; r < count; ++r) {
            char* field = file.data() + r * Record + e.fieldFrom;
            const char* old = before.data() + static_cast<std::size_t>(r) * width;
            if (std::memcmp(field, old, width) != 0) {
                std::memcpy(field, old, width);
                differs = true;
            }
        }
        if (differs) {
            WriteExactly(data, file.data(), n, at);
            wrote = true;
        }
        at += count * Record;
    }
    return wrote;
}

bool Fits(const Entry& e, int data, int journal, std::uint64_t bulkAt, std::int64_t size) {
    if (e.IsFields()) return FieldsFit(e, data, journal, bulkAt, size);
    if (!SameFile(e, data, size)) return false;
    ByteBuffer file(Piece), before(Piece), after(Piece);
    const Images images(e, journal, bulkAt);
    const std::int64_t touchedEnd = std::min(e.TouchedEnd(), size);
    // A sector at a time: each may hold the old bytes, the new ones, or be
    // torn once; whole sectors are read together, so none spans two reads.
    for (std::int64_t at = e.offset; at < touchedEnd;) {
        const std::int64_t stop = std::min<std::int64_t>(touchedEnd, (at / Sector) * Sector + Piece);
        const auto n = static_cast<std::size_t>(stop - at);
        ReadExactly(data, file.data(), n, at);
        images.Before(at, n, before.data());
        images.After(at, n, after.data());
        for (std::int64_t p = at; p < stop;) {
            const std::int64_t present = std::min((p / Sector + 1) * Sector, stop);
            const auto from = static_cast<std::size_t>(p - at);
            const auto length = static_cast<std::size_t>(present - p);
            // Past what the entry knows of a long write's new bytes, the
            // size and the anchors have to do.
            const bool holds = !images.AfterKnown(present) ||
                               OldNewOrTorn(file.data() + from, before.data() + from, after.data() + from, length);
            if (!holds) return false;
            p = present;
        }
        at = stop;
    }
    return true;
}

// Puts the before image back and gives the file its old size (J5). Only
// what differs is written: a change refused before it wrote anything (a
// file the system will not let be written, say) leaves an entry whose
// undoing writes nothing, and so can always be done.
void Restore(const Entry& e, int data, int journal, std::uint64_t bulkAt) {
    FileSystem& fs = CurrentFileSystem();
    const std::int64_t size = TrueEndOf(data);
    bool wrote = e.IsFields() && RestoreFields(e, data, journal, bulkAt);
    ByteBuffer kept(Piece), held(Piece);
    const auto length = e.IsFields() ? 0 : static_cast<std::int64_t>(e.beforeLength);
    for (std::int64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(Piece, length - done));
        const std::int64_t at = e.offset + done;
        ReadExactly(journal, kept.data(), n, static_cast<std::int64_t>(bulkAt) + done);
        const auto present =
            static_cast<std::size_t>(std::clamp<std::int64_t>(size - at, 0, static_cast<std::int64_t>(n)));
        if (present > 0) ReadExactly(data, held.data(), present, at);
        if (present < n || std::memcmp(kept.data(), held.data(), n) != 0) {
            WriteExactly(data, kept.data(), n, at);
            wrote = true;
        }
        done += static_cast<std::int64_t>(n);
    }
    if ((wrote || size != e.oldSize) && fs.FTruncate(data, static_cast<off_t>(e.oldSize)) != 0) FailWithErrno();
    // Always: bytes an earlier, cut-off undoing wrote may still be only in
    // memory, and the entry goes right after this.
    if (fs.Sync(data) != 0) FailWithErrno();
}

void Remove(const std::string& path) {
    if (CurrentFileSystem().Unlink(path.c_str()) != 0 && errno != ENOENT) FailWithErrno();
    SyncFolderOf(path);
}

// Marks an entry as being undone before its before image is put back (J9):
// from then on the file holds the before image up to a point and anything
// after it, which no content test could tell from another file's bytes.
void MarkUndoing(const std::string& path) {
    const std::string undoing = path + UndoingSuffix;
    if (CurrentFileSystem().Rename(path.c_str(), undoing.c_str()) != 0) FailWithErrno();
    SyncFolderOf(undoing);
}

// Renames an entry that must never be applied, and says so (J8).
void SetAside(const std::string& path, const std::string& dataPath, const std::string& why) {
    const std::string aside = path + SetAsideMark + Stamp();
    if (CurrentFileSystem().Rename(path.c_str(), aside.c_str()) != 0) FailWithErrno();
    SyncFolderOf(aside);
    Tell("«" + dataPath + "»: " + why + "; no se aplicó, y se guardó aparte en «" + aside + "».");
}

// An entry whose writer may still be at work is left alone, and the change
// that needed the file is refused (J10).
[[noreturn]] void RefuseWhileRunning(const Loaded& loaded, Liveness liveness, const std::string& dataPath) {
    if (liveness == Liveness::Unknowable) {
        Tell("«" + dataPath + "»: la computadora «" + loaded.entry.writer.host +
             "» tiene un cambio sin terminar en este archivo, y esta carpeta no pasa los bloqueos de una computadora "
             "a otra, así que no se sabe si sigue haciéndolo; no se tocó nada. Si ese programa ya terminó, abra el "
             "archivo desde «" +
             loaded.entry.writer.host + "» para terminar de deshacer el cambio.");
        throw EChangeNotSettled(InOutCode::SharingViolation);
    }
    FailWith(InOutCode::SharingViolation);  // another copy of the program is changing the file: truly
}

// One entry's name (`path`, or the same marked as being undone) found for
// the file open as `data`, by the decision table.
std::int64_t SettleAt(const std::string& path, bool undoing, int data, const struct stat& info, std::int64_t size,
                      const std::string& dataPath) {
    Loaded loaded = Load(path, &info);
    if (loaded.found == Found::None) return size;
    if (loaded.found == Found::Untrusted) {
        SetAside(path, dataPath,
                 "había un cambio interrumpido de la cuenta «" + AccountName(loaded.owner) +
                     "», que no puede escribir este archivo (si es de un compañero, dele permiso de escritura, "
                     "o al grupo del archivo)");
        return size;
    }
    const Liveness liveness = WriterOf(loaded, dataPath);
    if (liveness != Liveness::Ended) RefuseWhileRunning(loaded, liveness, dataPath);
    if (loaded.found == Found::Torn) {
        Remove(path);  // J6; the entry's lock is still ours
        return size;
    }
    if (loaded.found == Found::Unknown) {
        SetAside(path, dataPath, "había un cambio interrumpido que este programa no sabe deshacer");
        return size;
    }
    const Entry& e = loaded.entry;
    // Being undone, the file holds the before image up to some point: that
    // is finished, whatever the bytes in the touched range show (J9).
    if (!(undoing ? SameFile(e, data, size) : Fits(e, data, loaded.fd.get(), loaded.bulkAt, size))) {
        SetAside(path, dataPath, "había un cambio interrumpido que no corresponde a lo que el archivo contiene ahora");
        return size;
    }
    std::string current = path;
    if (!undoing) {
        MarkUndoing(path);
        current = path + UndoingSuffix;
    }
    Restore(e, data, loaded.fd.get(), loaded.bulkAt);
    Remove(current);  // J2
    return e.oldSize;
}

}  // namespace

// ---------------------------------------------------------------------------

JournalNoticeSink SetJournalNoticeSink(JournalNoticeSink sink) {
    JournalNoticeSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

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

struct ChangeJournal::State {
    std::string path;
    Descriptor fd;
    Entry entry;
    std::uint64_t bulkAt = 0;
};

namespace {

// Whether `path` still names the file open as `fd`; a call that fails
// otherwise than by finding no such name throws its error.
bool StillNamed(int fd, const std::string& path) {
    struct stat named {};
    struct stat open {};
    if (CurrentFileSystem().FStat(fd, &open) != 0) FailWithErrno();
    if (CurrentFileSystem().Stat(path.c_str(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        FailWithErrno();
    }
    return KeyOf(named) == KeyOf(open);
}

// Creates the entry's file: beside the data file when its folder takes one,
// else in the state folder. Its mode, group and owner are the data file's
// as far as they can be set; a group that cannot be set gets no access.
Descriptor CreateEntryFile(const Places& places, const struct stat& data, std::string& path, int dataFd,
                           const std::string& dataName) {
    FileSystem& fs = CurrentFileSystem();
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    {
        path = places.beside;
        Descriptor fd(fs.Open(path.c_str(), flags, 0600));
        if (!fd.valid() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            MakeFolders(JournalFolder());
            path = places.fallback;
            fd.Reset(fs.Open(path.c_str(), flags, 0600));
        }
        if (!fd.valid() && errno == EEXIST) {
            // An entry appeared while we hold the file (one our own failed
            // change could not remove): it is settled now (J3: we hold both
            // locks), and this change, measured before, is refused.
            SettleUnfinishedChange(dataFd, dataName, data);
            FailWith(InOutCode::SharingViolation);
        }
        if (!fd.valid()) FailWithErrno();
        // The entry's lock, ours until the entry is gone (J10). A clean-up
        // may have opened the new, empty file first, taken it for a torn
        // entry and removed it: then the name is no longer ours.
        bool named = false;
        try {
            WaitLock(fd.get(), 0, F_WRLCK);
            named = StillNamed(fd.get(), path);
        } catch (...) {
            // Still empty and unused: it goes, if the name is still ours.
            try {
                if (StillNamed(fd.get(), path)) fs.Unlink(path.c_str());
            } catch (const std::exception&) {}
            throw;
        }
        if (!named) FailWith(InOutCode::SharingViolation);
        mode_t mode = data.st_mode & 0666;
        if (fs.FChangeOwner(fd.get(), data.st_uid, data.st_gid) != 0) {
            struct stat mine {};
            if (fs.FChangeOwner(fd.get(), static_cast<uid_t>(-1), data.st_gid) != 0 || fs.FStat(fd.get(), &mine) != 0 ||
                mine.st_gid != data.st_gid)
                mode &= ~mode_t(0070);
        }
        if (path == places.fallback) mode &= 0600;  // the account's own folder
        fs.FChangeMode(fd.get(), mode);
        return fd;
    }
}

}  // namespace

ChangeJournal ChangeJournal::Arm(int dataFd, const std::string& dataName, const PendingChange& change) {
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    if (fs.FStat(dataFd, &info) != 0) FailWithErrno();
    const Places places = PlacesFor(dataName, info);

    Entry e;
    e.kind = static_cast<std::uint32_t>(change.kind) + 1;
    e.writer = ThisWriter();
    e.dataPath = places.dataPath;
    e.oldSize = change.oldSize;
    // A write that starts past the end also fills the gap before it: the
    // range it touches starts at the old end.
    e.offset = std::min(change.offset, change.oldSize);
    const bool removal = change.kind == PendingChange::Kind::Removal;
    e.end = removal ? change.offset + Record : change.end;
    e.newSize = removal ? change.oldSize - Record : std::max(change.oldSize, change.end);
    e.beforeLength =
        static_cast<std::uint64_t>((removal ? change.oldSize : std::min(change.oldSize, change.end)) - e.offset);
    ByteBuffer buffer(Piece);
    // Anchors: the untouched bytes at the start of the file and on both sides of the change.
    auto anchor = [&](std::int64_t from, std::int64_t to) {
        from = std::max<std::int64_t>(from, 0);
        to = std::min(to, e.oldSize);
        if (to <= from) return;
        for (const Anchor& a : e.anchors)
            if (a.from == from && a.to == to) return;
        const auto n = static_cast<std::size_t>(to - from);
        ReadExactly(dataFd, buffer.data(), n, from);
        e.anchors.push_back({from, to, SumOf(buffer.data(), n)});
    };
    anchor(0, std::min(Neighbourhood, e.offset));
    anchor(e.offset - Neighbourhood, e.offset);
    anchor(e.TouchedEnd(), e.TouchedEnd() + Neighbourhood);
    // The new bytes known beforehand (the first chunk of a long write).
    if (!removal && change.after && e.offset == change.offset)
        e.afterLength = static_cast<std::uint64_t>(
            std::min<std::int64_t>(e.end - e.offset, static_cast<std::int64_t>(change.afterLength)));
    const bool fields = change.kind == PendingChange::Kind::Fields;
    if (fields) {
        e.fieldFrom = change.fieldFrom;
        e.fieldTo = change.fieldTo;
        e.beforeLength = static_cast<std::uint64_t>((e.end - e.offset) / Record) * e.FieldWidth();
        e.afterLength = e.FieldWidth() + sizeof(std::uint64_t);
    }

    ChangeJournal journal;
    journal.state_ = new State;
    State& s = *journal.state_;
    s.entry = e;
    s.fd = CreateEntryFile(places, info, s.path, dataFd, dataName);
    try {
        Encoder encoder;
        Describe(encoder, e);
        Header h{e.kind, static_cast<std::uint32_t>(encoder.bytes.size()), e.beforeLength + e.afterLength};
        s.bulkAt = HeaderSize + encoder.bytes.size();
        Checksum64 sum = StartSum(h);
        sum.Add(encoder.bytes.data(), encoder.bytes.size());
        WriteExactly(s.fd.get(), encoder.bytes.data(), encoder.bytes.size(), HeaderSize);
        // The before image, streamed; for a deletion the records that move
        // also go to the scratch file.
        if (removal && change.copyMovedTo >= 0 && fs.FTruncate(change.copyMovedTo, 0) != 0) FailWithErrno();
        // A field change keeps the field of each record, then the value and
        // the checksum of the other bytes.
        if (fields) {
            const std::size_t width = e.FieldWidth();
            ByteBuffer kept(Piece);
            Checksum64 others;
            std::uint64_t written = 0;
            for (std::int64_t from = e.offset; from < e.end;) {
                const std::int64_t count = std::min(FieldRecordsAtATime, (e.end - from) / Record);
                ReadExactly(dataFd, buffer.data(), static_cast<std::size_t>(count * Record), from);
                for (std::int64_t r = 0; r < count; ++r)
                    std::memcpy(kept.data() + static_cast<std::size_t>(r) * width,
                                buffer.data() + r * Record + e.fieldFrom, width);
                AddKept(others, e, buffer.data(), count);
                const std::size_t n = static_cast<std::size_t>(count) * width;
                sum.Add(kept.data(), n);
                WriteExactly(s.fd.get(), kept.data(), n, static_cast<std::int64_t>(s.bulkAt + written));
                written += n;
                from += count * Record;
            }
            std::string tail(change.after, width);
            const std::uint64_t othersSum = others.Value();
            tail.append(reinterpret_cast<const char*>(&othersSum), sizeof othersSum);
            sum.Add(tail.data(), tail.size());
            WriteExactly(s.fd.get(), tail.data(), tail.size(), static_cast<std::int64_t>(s.bulkAt + written));
        }
        WritebackPacer writeback(s.fd.get(), static_cast<std::int64_t>(s.bulkAt));
        for (std::uint64_t at = 0; !fields && at < e.beforeLength;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, e.beforeLength - at));
            const std::int64_t from = e.offset + static_cast<std::int64_t>(at);
            ReadExactly(dataFd, buffer.data(), n, from);
            sum.Add(buffer.data(), n);
            WriteExactly(s.fd.get(), buffer.data(), n, static_cast<std::int64_t>(s.bulkAt + at));
            writeback.Written(static_cast<std::int64_t>(s.bulkAt + at + n), at + n == e.beforeLength);
            if (removal && change.copyMovedTo >= 0) {
                const std::int64_t skip = std::max<std::int64_t>(0, e.offset + Record - from);
                if (skip < static_cast<std::int64_t>(n))
                    WriteExactly(change.copyMovedTo, buffer.data() + skip, n - static_cast<std::size_t>(skip),
                                 from + skip - (e.offset + Record));
            }
            at += n;
        }
        if (!fields && e.afterLength > 0) {
            sum.Add(change.after, e.afterLength);
            WriteExactly(s.fd.get(), change.after, e.afterLength, static_cast<std::int64_t>(s.bulkAt + e.beforeLength));
        }
        const std::string head = HeaderBytes(h, sum.Value());
        WriteExactly(s.fd.get(), head.data(), head.size(), 0);
        if (fs.Sync(s.fd.get()) != 0) FailWithErrno();
        SyncFolderOf(s.path);  // J1
        // Where locks do not reach (a network folder mounted without them),
        // another program may have taken the entry for a torn one: the data
        // file is not touched without it.
        if (!StillNamed(s.fd.get(), s.path)) FailWith(InOutCode::SharingViolation);
    } catch (...) {
        // The change never began: the entry goes (its bytes are no use).
        try {
            if (StillNamed(s.fd.get(), s.path)) fs.Unlink(s.path.c_str());
        } catch (const std::exception&) {
            // Left: the next open finds the data file untouched and settles it.
        }
        s.fd.Reset();
        throw;
    }
    return journal;
}

ChangeJournal::ChangeJournal(ChangeJournal&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), removed_(other.removed_) {}

ChangeJournal::~ChangeJournal() { delete state_; }

void ChangeJournal::Finish() {
    if (!removed_) {
        if (CurrentFileSystem().Unlink(state_->path.c_str()) != 0 && errno != ENOENT) FailWithErrno();
        removed_ = true;
    }
    SyncFolderOf(state_->path);  // J2
}

void ChangeJournal::Undo(int dataFd) {
    // The entry's own file, open since it was written, holds the before
    // image even once its name is gone.
    if (!removed_) {
        MarkUndoing(state_->path);  // J9
        state_->path += UndoingSuffix;
    }
    Restore(state_->entry, dataFd, state_->fd.get(), state_->bulkAt);
    Finish();
}

std::int64_t SettleUnfinishedChange(int fd, const std::string& dataName, const struct stat& info) {
    const Places places = PlacesFor(dataName, info);
    std::int64_t size = info.st_size;
    for (const std::string& path : {places.beside, places.fallback}) {
        // An undoing cut short is finished first (J9).
        size = SettleAt(path + UndoingSuffix, true, fd, info, size, places.dataPath);
        size = SettleAt(path, false, fd, info, size, places.dataPath);
    }
    return size;
}

bool MayHaveUnfinishedChange(const std::string& dataName, const struct stat& info) {
    const Places places = PlacesFor(dataName, info);
    for (const std::string& path : {places.beside, places.fallback})
        if (Exists(path) || Exists(path + UndoingSuffix)) return true;
    return false;
}

void RetireOrphanedEntries() {
    FileSystem& fs = CurrentFileSystem();
    const std::string folder = JournalFolder();
    std::vector<std::string> names;
    if (!fs.ListFolder(folder.c_str(), names)) return;  // no folder: nothing waits
    for (const std::string& name : names) {
        if (name.find(SetAsideMark) != std::string::npos) continue;
        const std::string path = folder + "/" + name;
        try {
            // Nothing is judged without the entry's lock: a writer holds it
            // from the entry's creation, while its header, written last,
            // makes it look torn (J10).
            Loaded loaded = Load(path, nullptr);
            if (loaded.found != Found::Torn && loaded.found != Found::Whole) continue;
            if (WriterOf(loaded, loaded.entry.dataPath) != Liveness::Ended) continue;
            if (loaded.found == Found::Torn) {
                Remove(path);  // J6, with the lock held
                continue;
            }
            if (Exists(loaded.entry.dataPath)) continue;  // its file's next open settles it
            SetAside(path, loaded.entry.dataPath,
                     "el archivo ya no existe; el cambio interrumpido que tenía pendiente");
        } catch (const std::exception&) {
            // An entry that cannot be read now is looked at again next time.
        }
    }
}

void CopyBytes(int in, std::int64_t inOffset, int out, std::int64_t outOffset, std::int64_t length) {
    ByteBuffer buffer(static_cast<std::size_t>(std::min<std::int64_t>(Piece, std::max<std::int64_t>(length, 1))));
    WritebackPacer writeback(out, outOffset);
    for (std::int64_t done = 0; done < length;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(buffer.size(), length - done));
        ReadExactly(in, buffer.data(), size, inOffset + done);
        WriteExactly(out, buffer.data(), size, outOffset + done);
        done += static_cast<std::int64_t>(size);
        writeback.Written(outOffset + done, done == length);
    }
}

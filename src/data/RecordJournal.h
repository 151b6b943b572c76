#pragma once
#include <cstdint>
#include <string>

// The journal that makes every change of a data file all or nothing, even
// when the power is cut in the middle of it.
//
// Before a command touches the data file it writes, and syncs, a journal
// entry that tells the next open of that file how to settle the change if it
// never finished: an undo entry (the old size and the old bytes) for a write
// of records, a redo entry for a deletion (the moved records are in the
// scratch file, synced first). Once the change is synced the entry is
// cleared, and that clearing is synced too, before the command returns: an
// entry never outlives its command to be applied over later changes.
//
// A journal belongs to a file, not to a name: it is named after the file's
// device and inode, so that the file reached through a symbolic link or
// another hard link finds it, and it lives in the user's state folder
// ($XDG_STATE_HOME/empleados, or ~/.local/state/empleados), so a data file in
// a folder the user may not write to can be changed too, and nothing is ever
// left beside the data file. An entry carries a checksum and the file's key
// and size: a torn or foreign entry is never applied.
//
// While a deletion runs, the scratch file carries a guard under its own key:
// whoever opens or erases that scratch file first settles the deletion it
// belongs to, so the program's start (which cuts the scratch file) cannot
// destroy the records that an interrupted deletion still needs.

struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

// The folder of the journals.
std::string JournalFolder();

// Undo entry: the file `file` had `oldSize` bytes, and the change writes
// from `offset` over `oldBytes` (what was there before); the file then has
// `newEnd` bytes.
struct UndoChange {
    FileKey file;
    std::int64_t oldSize = 0;
    std::int64_t offset = 0;
    std::int64_t newEnd = 0;
    std::string oldBytes;
};

// Redo entry: record bytes [offset + 318, oldSize) of the file move up to
// `offset`, and the file ends at offset + moved. The scratch file holds
// exactly those `moved` bytes, with the checksum given.
struct RemovalChange {
    FileKey file;
    std::string path;
    std::int64_t oldSize = 0;
    std::int64_t offset = 0;
    std::int64_t moved = 0;
    FileKey scratch;
    std::string scratchPath;
    std::uint64_t scratchChecksum = 0;
};

// A journal entry written and synced; Clear() clears it and syncs that.
// Dropped without Clear(), the entry stays for the next open to settle.
class ArmedJournal {
public:
    ArmedJournal(const FileKey& key, const UndoChange& change);
    ArmedJournal(const FileKey& key, const RemovalChange& change);
    // The guard of a scratch file: `data` must be settled before it is cut.
    ArmedJournal(const FileKey& scratch, const FileKey& data);
    ~ArmedJournal();
    ArmedJournal(const ArmedJournal&) = delete;
    ArmedJournal& operator=(const ArmedJournal&) = delete;

    void Clear();  // throws EInOutError
    // The clearing was written (if not yet synced): the next open of the
    // file on this running system finds no entry.
    bool Cleared() const { return cleared_; }
    // Removes the journal's file without a sync: for a guard, which is
    // harmless once the entry it points to is cleared.
    void Remove();

private:
    void Write(const FileKey& key, const std::string& entry);
    int fd_ = -1;
    bool cleared_ = false;
    std::string path_;
};

// Settles what an interrupted change left for the file open as `fd` (which
// the caller holds locked; `size` is its size). A data file's unfinished
// write is undone and an unfinished deletion finished; a scratch file's
// guard settles the deletion of its data file first. Returns the file's
// size afterwards. Throws EInOutError when the change cannot be settled:
// the file must then not be used. `heldScratch` is the scratch file of a
// deletion when the caller holds it open (and locked) itself.
std::int64_t SettleUnfinishedChange(int fd, const FileKey& key, std::int64_t size, int heldScratch = -1);
// As above, for a scratch file about to be erased (open read-only): only
// its guard is settled.
void SettleScratchGuard(int fd, const FileKey& key);

// Copies `length` bytes from `in` at `inOffset` to `out` at `outOffset`,
// adding them to `sum` when given, and asks for early write-back of what it
// wrote. Throws the code of a failed call; a short read is 100, a short
// write 101.
class Checksum64;
void CopyBytes(int in, std::int64_t inOffset, int out, std::int64_t outOffset, std::int64_t length, Checksum64* sum);

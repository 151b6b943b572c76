#pragma once
#include <sys/stat.h>
#include <cstdint>
#include <functional>
#include <string>

// The journal that makes every change of a data file all or nothing, for
// whoever opens the file next: another account, another machine that mounts
// the same folder, the same USB stick under another device number, a later
// start of the program.
//
// Where an entry lives. Beside the data file, in its folder, under a hidden
// name made from the file's name (".nomina.orv.diario"; a symbolic link is
// followed to the file it names), with the data file's mode, group and (as
// far as the process may set it) owner: exactly those who may change the
// data file may finish or undo its change. Only where that folder cannot
// take a new file (a read-only folder) does the entry go to the account's
// own state folder ($XDG_STATE_HOME/empleados or ~/.local/state/empleados),
// named after the file's device and inode; such an entry is found only by
// that account on that system (README: "Where your data lives").
//
// What an entry holds. One kind of entry for every change: the file's size
// before and after, the byte range the change touches, the bytes that range
// held before (the before image, which is what recovery puts back), and the
// evidence recovery checks first:
//   - anchors: checksums of bytes next to the change that it never touches
//     (the first 4 KiB of the file and the 4 KiB around the range);
//   - the after image: for a deletion it is the before image moved up one
//     record; for a write, the new bytes themselves (those of the first
//     1,024 records written, for a longer import, whose later rows are
//     checked by size and anchors only).
// Every 512-byte sector the change touches must hold its before bytes, its
// after bytes, or after bytes up to a point and before bytes from there on
// (a write cut off part-way by a crash, or torn by a power cut).
// A checksum over the whole entry tells a whole entry from a torn one.
//
// Which changes take an entry. Every change that writes bytes the file held
// (an add, a modification, an import, a deletion that moves records, the
// next month's reset) does.
// Two changes are a single step already and take none: the deletion of the
// last record, which only cuts the file (ftruncate leaves the old size or
// the new one), and "&Nuevo", which cuts the file to nothing.
//
// The entry's bytes. A 32-byte header (the magic "EMPDIAR3", the kind, the
// description's length, the bulk's length, the checksum), the description
// (the writer's computer, its start and process; the data file's path; the
// sizes, the range, the anchors; for a field change, the field's place in
// the record), then the bulk (before image, then the known after bytes; for
// a field change, the value and then the checksum of the other bytes). Integers are in the writing computer's byte order
// (RecordJournal.cpp, Describe). Entries of the previous format, "EMPDIAR2",
// without the writer, are still read and applied.
//
// Invariants (cited in the code as J1..J10):
//   J1  The data file is not written by a change until its entry is on
//       stable storage: the entry synced and, when it was created, its folder.
//   J2  A change is reported done only after its entry is removed and that
//       removal synced; an entry found later belongs to a change that was
//       never reported done, so putting the before image back is always a
//       state the user may be shown (the change did not happen).
//   J3  Entries are written, applied and removed only by whoever holds the
//       data file's holder lock and, exclusively, its change lock; the one
//       exception, the clean-up of the state folder at the program's start,
//       removes a torn entry or sets aside an orphan only under that
//       entry's own lock (J10).
//   J4  An entry is applied only when the file's bytes prove that this very
//       change can have left them (the decision table below); device and
//       inode numbers help to find an entry, never decide it.
//   J5  Applying an entry is idempotent: the before image put back over a
//       file that already holds it changes nothing, so a recovery cut short
//       is simply done again by the next open (its entry is still there).
//   J6  A torn entry (its checksum does not match) can only come from a cut
//       before J1's sync: the data file was never touched, and the entry is
//       removed without being applied.
//   J7  Readers read under the change lock, shared; changes are made under it,
//       exclusive: a reader sees the file between changes, never inside one.
//   J8  An entry is never applied twice nor left to block: a finished one is
//       removed, and one that cannot be applied is set aside once, renamed
//       so that it is never found again (the user is told where it went, so
//       its before image can still be recovered by hand).
//   J9  A recovery is recoverable. Before the first byte of the before image
//       is put back, the entry is renamed "….deshaciendo" and the folder
//       synced; an entry of that name is finished unconditionally (only its
//       file's size and anchors are checked, which the undoing never
//       touches), since the bytes it left half put back match neither the
//       before nor the after image in the order a change writes them.
//   J10 An entry is never removed, undone or set aside while its writer may
//       be at work. The writer holds an exclusive lock on its entry from the
//       moment it creates it until it is gone, and checks after taking it,
//       and again before touching the data file, that the name is still its
//       entry's; whoever judges an entry (the open of its data file, the
//       clean-up of the state folder) takes that lock shared first. Where
//       locks may not reach (a network folder mounted without them), the
//       entry's writer decides: on this computer, whether that process
//       still runs; on another computer, the entry waits, and the open is
//       refused with a notice that names that computer.
//
// Decision table, when a data file is opened for changing (or a reader finds
// an entry and gets the locks to settle it):
//
//   entry found                  | what the file's bytes show            | action
//   -----------------------------+---------------------------------------+-------------------------------
//   none                         | -                                     | nothing
//   being written: its lock held | -                                     | refuse with 32, touch nothing
//   (or, without working locks,  |                                       | (another copy is at work);
//   its writer runs here, or it  |                                       | for another computer, a notice
//   is another computer's)       |                                       | that names it (J10)
//   from an account that cannot  | -                                     | set aside, tell the user whose
//   write the data file          |                                       | it was (J4)
//   torn: no header, or its      | - (J6: never touched)                 | remove it
//   bytes fail the checksum      |                                       |
//   whole, of a format or with   | -                                     | set aside, tell the user
//   fields this program does not |                                       |
//   know                         |                                       |
//   whole                        | size within [before, after] sizes,    | rename it "….deshaciendo",
//                                | anchors equal, every touched sector   | put the before image back,
//                                | holds before, after or torn bytes     | size := before size, sync,
//                                | (a field change: the other bytes'     | remove the entry (J2, J5, J9)
//                                | checksum equal, the fields' pieces    |
//                                | in each sector before, value or torn) |
//   whole, "….deshaciendo"       | size within the sizes, anchors equal  | finish putting it back (J9)
//   whole (either name)          | anything else (another file under the | set aside, tell the user, the
//                                | name, a backup put back, later changes| file is not touched
//                                | by someone who could not see it)      |
//   whole, in the state folder,  | -                                     | set aside, tell the user
//   whose data file is gone      |                                       | (at the program's start)
//
// An entry is trusted (J4) when its owner could have written the data file
// itself: the file's owner, the administrator, the account opening it, a
// member of the file's group where the group may write it, anyone where all
// may.

// Told, in Spanish, about an entry set aside; the front ends show it (the
// window as a plain notice, the command line on standard error). Without a
// sink the notice is dropped.
using JournalNoticeSink = std::function<void(const std::string& text)>;
// Installs `sink`; returns the one it replaces.
JournalNoticeSink SetJournalNoticeSink(JournalNoticeSink sink);

// The account's state folder, where entries go only when a data file's own
// folder cannot take one.
std::string JournalFolder();

// The change a writer is about to make to the data file open as `dataFd`.
struct PendingChange {
    enum class Kind { Write, Removal, Fields };
    Kind kind = Kind::Write;
    std::int64_t oldSize = 0;
    // Write: bytes [offset, end) are written, the file grows to max(oldSize, end).
    // Removal: the record at offset goes, the records after it move up one
    // place, and the file ends at oldSize - 318.
    std::int64_t offset = 0;
    std::int64_t end = 0;
    // Fields: in each record of [offset, end) (whole records the file
    // holds), bytes [fieldFrom, fieldTo) take the value `after`.
    std::int64_t fieldFrom = 0;
    std::int64_t fieldTo = 0;
    // Write: the first `afterLength` of the bytes to be written.
    // Fields: the value, fieldTo - fieldFrom bytes.
    const char* after = nullptr;
    std::size_t afterLength = 0;
    // Removal: where the records that move are also copied (the window's
    // scratch file, cut to them), or -1.
    int copyMovedTo = -1;
};

// A change's entry, written and synced by Arm() (J1). Finish() removes it
// once the change is synced (J2); Undo() puts the before image back and then
// removes it. Dropped without either, the entry stays for the next open.
class ChangeJournal {
public:
    // `dataName` is the name the data file was opened by; `dataFd` is open
    // for writing, with both locks held (J3).
    static ChangeJournal Arm(int dataFd, const std::string& dataName, const PendingChange& change);
    ChangeJournal(ChangeJournal&&) noexcept;
    ChangeJournal& operator=(ChangeJournal&&) = delete;
    ChangeJournal(const ChangeJournal&) = delete;
    ~ChangeJournal();

    void Finish();          // throws EInOutError
    void Undo(int dataFd);  // throws EInOutError; the entry then stays
    // Undo on the way out of a failed change: whether it was undone at once;
    // if not, the entry stays for the next open to undo.
    bool TryUndo(int dataFd) noexcept {
        try {
            Undo(dataFd);
            return true;
        } catch (...) {
            return false;
        }
    }
    // The entry is gone from the folder (if perhaps not yet synced): the
    // change stands for the next open.
    bool Removed() const { return removed_; }

private:
    ChangeJournal() = default;
    struct State;
    State* state_ = nullptr;
    bool removed_ = false;
};

// Settles what an interrupted change left for the data file open as `fd`
// under `dataName` (both locks held, J3), by the decision table above.
// Returns the file's size afterwards.
std::int64_t SettleUnfinishedChange(int fd, const std::string& dataName, const struct stat& info);
// Whether an entry may be waiting for the file (a cheap look, for readers).
bool MayHaveUnfinishedChange(const std::string& dataName, const struct stat& info);
// Sets aside, with a notice, the state folder's entries whose data file is
// gone, so that they block nothing and are never applied to a file that
// later takes the same device and inode.
void RetireOrphanedEntries();

// Copies `length` bytes from `in` at `inOffset` to `out` at `outOffset`
// (forward: `out` may be `in`, with outOffset <= inOffset), and asks for
// early write-back of what it wrote. Throws the code of a failed call; a
// short read is 100, a short write 101.
void CopyBytes(int in, std::int64_t inOffset, int out, std::int64_t outOffset, std::int64_t length);

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "data/ByteBuffer.h"
#include "data/Posix.h"
#include "data/TEmpleado.h"

// A file of 318-byte TEmpleado records, with the operations and error codes
// of the old program's run time. Every operation checks its own result and
// throws EInOutError with the code (2, 3, 4, 5, 32, 100, 101, 102, 103, 131,
// or a mapped system code) on failure.
//
// While open, the file carries the holder lock (data/Posix.h), so a second
// open of it for changing (here or in another instance) fails with 32 and
// erasing it fails with 32. Readers (ReopenForReading: exportar, imprimir)
// may read it meanwhile, and see only whole changes; plain readers such as
// cat are not blocked.
//
// Speed without a visible difference. While open (and so locked), the file
// keeps its size in memory and reads ahead into a buffer that writes and
// truncation keep exact, so a scan costs one system call per many records.
// The first write after a reopen, a seek elsewhere or any other kind of
// operation goes straight to the file; the records a run of writes adds
// after it wait in a write buffer, in disk space reserved beforehand, until
// the buffer is full or the file is read past its buffer, truncated,
// renamed, reopened or closed. A disk that fills up therefore still fails
// the very write that does not fit, with "Disk full": when the space cannot
// be reserved, that write goes straight to the file. Every buffer is dropped
// on close and reopen, so nothing is kept from one command to the next. A
// command that writes a run of records and leaves the file open must end
// with one of the operations above (the deletion reopens its files).
//
// Power cuts. The plain operations are those of the old run time: nothing
// is synced. The durable ones below make a change all or nothing and return
// once it is on stable storage, through the journal of RecordJournal.h;
// every open settles what an interrupted change left, before anything else
// reads the file (a reader that finds such a change settles it first, which
// needs write access to the file and its folder).
// Fills its argument with the next record of a run being written.
using RecordSource = std::function<void(TEmpleado&)>;

class TRecordFile {
public:
    enum class State { Unbound, Closed, Open };

    TRecordFile() = default;
    ~TRecordFile();
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Sets the name (cut to 259 characters). An open handle is dropped without
    // closing: it stays open, and locked, until the program ends.
    void Bind(const std::string& name);
    void Reopen();  // open the existing file, position 0 (102 if unbound)
    // Settles what an interrupted change left in the bound file, if anything
    // may be waiting, and leaves the file closed; a file that is not there
    // has nothing to settle.
    void SettleInterruptedChange();
    // Opens the existing file for reading only, position 0, beside a holder
    // that may have it open; until it is closed or reopened, changes by
    // others wait. Writes fail with 5.
    void ReopenForReading();
    void CreateAnew();                        // create or cut to 0, open, position 0
    std::int64_t RecordCount();               // size / 318 (103 if not open)
    bool AtEnd();                             // position >= size (103 if not open)
    void Seek(std::int64_t record);           // position := 318 * record, in 64 bits (131 if negative)
    void ReadRecord(TEmpleado& into);         // 100 if fewer than 318 bytes left
    void WriteRecord(const TEmpleado& from);  // 5 if not open, 101 on a short write
    void Truncate();                          // the file ends at the position
    void Close();                             // 103 if not open
    void Erase();                             // unlink the bound name (102 if unbound, 32 while we hold it open)
    // Renames the bound file to `newName`, replacing a file of that name in
    // one step, and binds `newName`; an open file stays open (102 if unbound).
    void RenameTo(const std::string& newName);
    // Durable changes (RecordFileDurable.cpp). Each throws EInOutError on
    // failure, and then leaves the file as it was, or, when even that
    // cannot be done, a journal from which the next open restores it.
    //
    // Writes `records` from the position on, all or nothing, and syncs them;
    // the position moves past them (5 if not open).
    void WriteDurably(const std::vector<TEmpleado>& records);
    // The same for `count` records that `next` gives one by one, written in
    // chunks (any count, in the same memory); `beforeCommit`, if given, runs
    // once they are all written and may still throw to undo them all.
    void WriteDurably(std::int64_t count, const RecordSource& next, const std::function<void()>& beforeCommit = {});
    // In `count` records from the position, bytes [from, to) of each take
    // `value` (to - from bytes), all or nothing, and are synced; every other
    // byte stays. Only whole records the file holds, from a record's start
    // (100 otherwise, the file untouched); the position moves past them.
    // The journal keeps only the field of each record, not the records.
    void SetFieldDurably(std::int64_t count, std::size_t from, std::size_t to, const void* value);
    // The file ends at the position, synced.
    void TruncateDurably();
    // Removes record `record`: the records after it go to `scratch` (open),
    // which then holds exactly them, and move up one place in this file,
    // which keeps its identity (links, mode, owner, extended attributes).
    // `lastMoved` gets the last record moved. Both files stay open, at
    // position 0. The scratch file is the window's copy only: recovery never
    // needs it.
    void RemoveRecordThrough(std::int64_t record, TRecordFile& scratch, TEmpleado& lastMoved);
    // The file's data is synced to stable storage (103 if not open).
    void Sync();
    // The folder holding the bound name is synced, so that a file just
    // created there survives a power cut (102 if unbound).
    void SyncFolder();

    State state() const { return state_; }
    const std::string& name() const { return name_; }
    // A number that each Bind gives afresh (never 0, never the same twice in
    // a run): what was found in the file bound then belongs to that binding.
    std::uint64_t Binding() const { return binding_; }

private:
    void RequireOpen(int codeIfNot);
    void OpenFile(int extraFlags);  // reopen and create anew
    // Settles what an interrupted change left, under the change lock.
    std::int64_t Settle(int fd, const struct stat& info);
    std::int64_t FileSize();
    // Ends the use of the handle: writes what waits, frees spare reserved
    // space and forgets every buffer. Returns the code of a failed write, or 0.
    int Release();
    void ForgetBuffers();
    void FlushWrites();     // throws the code of a failed write
    void FillReadBuffer();  // reads ahead from the position
    void WriteThrough(const TEmpleado& from, std::int64_t sizeBefore);
    bool StartWriteRun();  // reserves the space of a write buffer
    void PatchReadBuffer(const TEmpleado& from);

    std::string name_;
    std::uint64_t binding_ = 0;
    State state_ = State::Unbound;
    bool readOnly_ = false;  // opened by ReopenForReading
    int fd_ = -1;
    std::int64_t position_ = 0;
    std::vector<int> dropped_;  // handles dropped by Bind, closed at the end

    // What the file holds, including the writes still in the write buffer;
    // -1 until first needed after an open.
    std::int64_t size_ = -1;
    // Read-ahead: bytes [readStart_, readStart_ + readLength_) of the file.
    ByteBuffer readBuffer_;
    std::int64_t readStart_ = 0;
    std::size_t readLength_ = 0;
    std::size_t nextFill_ = 0;  // grows while the reads go on in order
    // Write-behind: records for [writeStart_, writeStart_ + writeLength_).
    ByteBuffer writeBuffer_;
    std::int64_t writeStart_ = 0;
    std::size_t writeLength_ = 0;
    std::int64_t sizeBeforeWrites_ = 0;  // the file's size when they began
    std::int64_t lastWriteEnd_ = -1;     // where the last write ended, while a run goes on
    std::int64_t reservedEnd_ = 0;       // end of the space reserved for the write buffer
    bool reserveRefused_ = false;        // the file system gave no reservation
};

// Appends `records` to the bound data file, which must be open: all of them
// or none, on stable storage when it returns, even across a power cut. The
// one way to add employees (the window's add, and the import).
void AppendRecordsDurably(TRecordFile& file, const std::vector<TEmpleado>& records);
void AppendRecordsDurably(TRecordFile& file, std::int64_t count, const RecordSource& next,
                          const std::function<void()>& beforeCommit = {});

// The old run time's code for a failed open or unlink of `path`: as
// InOutCodeFor, except that a missing folder gives 3. Other files of the
// program (the command line's CSV files) report their failures with the
// same codes and messages.
int InOutCodeForPath(int error, const std::string& path);

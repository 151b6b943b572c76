#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "data/TEmpleado.h"

// A file of 318-byte TEmpleado records, with the operations and error codes
// of the old program's run time. Every operation checks its own result and
// throws EInOutError with the code (2, 3, 4, 5, 32, 100, 101, 102, 103, 131,
// or a mapped system code) on failure.
//
// While open, the file carries an open-file-description lock, so a second
// open of it (here or in another instance) fails with 32 and erasing it
// fails with 32; plain readers such as cat are not blocked.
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
    void Reopen();          // open the existing file, position 0 (102 if unbound)
    void CreateAnew();      // create or cut to 0, open, position 0
    std::int32_t RecordCount();   // size / 318 (103 if not open)
    bool AtEnd();                 // position >= size (103 if not open)
    void Seek(std::int32_t record); // position := 318 * record, 32-bit (131 if negative)
    void ReadRecord(TEmpleado& into);   // 100 if fewer than 318 bytes left
    void WriteRecord(const TEmpleado& from); // 5 if not open, 101 on a short write
    void Truncate();        // the file ends at the position
    void Close();           // 103 if not open
    void Erase();           // unlink the bound name (102 if unbound, 32 while we hold it open)
    void Sync();            // wait until the data is on the disk (103 if not open)
    // Renames the bound file to `newName`, replacing a file of that name in
    // one step, and binds `newName`; an open file stays open (102 if unbound).
    void RenameTo(const std::string& newName);

    State state() const { return state_; }
    const std::string& name() const { return name_; }

private:
    void RequireOpen(int codeIfNot);
    void OpenFile(int extraFlags);  // reopen and create anew
    std::int64_t FileSize();
    std::string name_;
    State state_ = State::Unbound;
    int fd_ = -1;
    std::int64_t position_ = 0;
    std::vector<int> dropped_;      // handles dropped by Bind, closed at the end
};

#pragma once
#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include "data/ByteBuffer.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"
#include "data/TEmpleado.h"

// The checked records between the check and the append: a scratch file
// without a name, mode 0600 (it holds the employees' pay data), never
// synced, gone with the process however it ends. It lives in the data
// file's folder, on the same disk, so that a disk too full for the records
// fails here, before the data file is touched. Where that folder takes no
// such file (a file system without O_TMPFILE: vfat, some network folders;
// a folder the account may not write in) it goes to $TMPDIR (or /tmp),
// and where even that refuses one, to a file made there under a fresh
// name and unlinked at once.
//
// Its failures are kept, not thrown, while the check goes on: a file with
// problems is reported as such whatever became of the spill.
class RecordSpill {
public:
    explicit RecordSpill(const std::string& dataFile) : buffer_(BufferRecords * RecordSize) {
        FileSystem& fs = CurrentFileSystem();
        std::string real;
        folder_ = FolderOf(fs.RealPath(dataFile.c_str(), real) ? real : dataFile);
        fd_ = fs.Open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0 && (NoUnnamedFiles(errno) || errno == EACCES || errno == EPERM || errno == EROFS)) {
            const char* tmp = std::getenv("TMPDIR");
            folder_ = tmp && *tmp ? tmp : "/tmp";
            fd_ = fs.Open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd_ < 0 && NoUnnamedFiles(errno)) {
                std::string pattern = folder_ + "/empleados-importar-XXXXXX";
                fd_ = fs.MakeUniqueFile(pattern.data(), O_CLOEXEC);
                if (fd_ >= 0 && fs.Unlink(pattern.c_str()) != 0) {
                    // Left under that name, empty: the message names it.
                    const int error = errno;
                    fs.Close(fd_);
                    fd_ = -1;
                    failure_.emplace(InOutCodeForPath(error, pattern), pattern);
                    return;
                }
            }
        }
        if (fd_ < 0) failure_.emplace(InOutCodeForPath(errno, folder_), Place());
    }
    ~RecordSpill() {
        // Scratch: nothing of it is kept, so how its close went does not matter.
        if (fd_ >= 0) CurrentFileSystem().Close(fd_);
    }
    RecordSpill(const RecordSpill&) = delete;
    RecordSpill& operator=(const RecordSpill&) = delete;

    // How messages name it: the folder it is in.
    std::string Place() const { return folder_ + " (archivo temporal de la importación)"; }

    // Keeps `record`, the next one checked.
    void Add(const TEmpleado& record) {
        if (failure_) return;
        std::memcpy(buffer_.data() + buffered_++ * RecordSize, &record, RecordSize);
        ++count_;
        if (buffered_ == BufferRecords) WriteBuffer();
    }
    // Writes what waits; then the failure, if any, of everything so far.
    const std::optional<EInOutError>& Finish() {
        if (!failure_ && buffered_ > 0) WriteBuffer();
        return failure_;
    }
    std::int64_t Count() const { return count_; }

    // The records kept, in order, once finished; false after the last.
    // Throws EInOutError naming the spill.
    bool Next(TEmpleado& record) {
        if (read_ == count_) return false;
        if (next_ == buffered_) {
            const auto records = static_cast<std::size_t>(std::min<std::int64_t>(BufferRecords, count_ - read_));
            try {
                ReadExactly(fd_, buffer_.data(), records * RecordSize, read_ * std::int64_t(RecordSize));
            } catch (const EInOutError& e) {
                throw EInOutError(e.ErrorCode, Place());
            }
            buffered_ = records;
            next_ = 0;
        }
        std::memcpy(&record, buffer_.data() + next_++ * RecordSize, RecordSize);
        ++read_;
        return true;
    }

private:
    static constexpr std::size_t BufferRecords = 4096;  // 1.3 MB a call

    // The errors of a file system that makes no file without a name.
    static bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

    void WriteBuffer() {
        try {
            WriteExactly(fd_, buffer_.data(), buffered_ * RecordSize, written_ * std::int64_t(RecordSize));
        } catch (const EInOutError& e) {
            failure_.emplace(e.ErrorCode, Place());
        }
        written_ += static_cast<std::int64_t>(buffered_);
        buffered_ = 0;
    }

    std::string folder_;
    int fd_ = -1;
    std::optional<EInOutError> failure_;
    ByteBuffer buffer_;         // BufferRecords records, not cleared: a one-row import touches one page
    std::size_t buffered_ = 0;  // records in the buffer: to write, or read and not yet given
    std::size_t next_ = 0;      // the next record to give from the buffer
    std::int64_t count_ = 0;    // records kept
    std::int64_t written_ = 0;  // records in the file
    std::int64_t read_ = 0;     // records given back
};

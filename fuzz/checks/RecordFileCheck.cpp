/*
 * Runs a list of operations on a real record file and on a model of it in memory, and reports the
 * first point where the two disagree. The input supplies the file's first contents, the operations
 * and the name to scan for. Each Runner method calls the real file, works out from the model which
 * code it should throw, and brings the model up to date. When the operations are done, the handles
 * are closed and the file on disk is compared with the model. The file lives in a scratch folder
 * under one of two names, and both names are unlinked at the end.
 */
#include "checks/FuzzChecks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "checks/CheckSupport.h"
#include "data/Errors.h"
#include "data/NameScan.h"
#include "data/RecordFile.h"

namespace {

// One folder per process, in memory when the system has /dev/shm.
const std::string& ScratchFolder() {
    // Filled on the first call and kept, so later calls and the exit handler mean the same folder.
    static std::string folder;
    if (folder.empty()) {
        struct stat info {};
        std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
        pattern += "/empleados-fuzz-XXXXXX";
        // mkdtemp replaces the X letters in place, so it needs the string's own writable buffer.
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        // rmdir removes an empty folder only, so the files in it must be unlinked before exit. The
        // handler is registered after folder is constructed, and therefore runs before that string
        // is destroyed.
        std::atexit([] { rmdir(folder.c_str()); });
    }
    return folder;
}

// The file as the operations must leave it, per the table of record-file
// operations: contents, position, state and the record buffer.
struct FileModel {
    // Empty while exists is false, because Erase clears both together; the final comparison with
    // the disk relies on this.
    std::string bytes;
    bool exists = true;
    bool open = false;
    bool heldByDropped = false;  // a handle dropped by binding keeps the lock
    // A byte offset, not a record number. It is never negative, but after a seek it may lie past
    // the end of bytes.
    std::int64_t position = 0;
    // Must change in step with the Runner's buffer_, including the bytes a short read leaves
    // alone.
    TEmpleado buffer{};

    std::int64_t Size() const { return static_cast<std::int64_t>(bytes.size()); }
};

// Positions past this are only read: writing there makes big files that
// slow every run down and reach no other code.
constexpr std::int64_t WriteLimit = 64 * 1024;

std::string Code(int code) { return code == 0 ? "no failure" : "code " + std::to_string(code); }

// Codes a record-file operation may throw on a healthy file system.
bool InErrorTable(int code) {
    switch (code) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 32:
        case 100:
        case 101:
        case 102:
        case 103:
        case 131: return true;
        default: return false;
    }
}

// Pairs the real file with its model. An operation must update both even when it is expected to
// fail, or the later expectations are wrong.
class Runner {
public:
    Runner(std::string path, std::string initial) : path_(std::move(path)), file_(std::make_unique<TRecordFile>()) {
        model_.bytes = std::move(initial);
        file_->Bind(path_);
    }

    // The code the action threw, or 0; anything but EInOutError is a problem.
    int Run(const std::function<void()>& action) {
        try {
            action();
        } catch (const EInOutError& e) {
            if (!InErrorTable(e.ErrorCode)) Fail("code " + std::to_string(e.ErrorCode) + " is not in the error table");
            return e.ErrorCode;
        } catch (const std::exception& e) {
            Fail(std::string("unexpected exception: ") + e.what());
        } catch (...) {
            Fail("unexpected exception");
        }
        // Also reached after an unexpected exception. The caller's Expect may then fail as well,
        // but Fail has already kept the real cause.
        return 0;
    }

    void Expect(const std::string& what, int got, int expected) {
        if (got != expected) Fail(what + ": " + Code(got) + ", expected " + Code(expected));
    }

    // Keeps the first problem, since later ones may just follow from it.
    void Fail(const std::string& problem) {
        if (problem_.empty()) problem_ = problem;
    }

    bool Failed() const { return !problem_.empty(); }

    // Opening drops the current state first, so a refused open leaves the file closed at position
    // 0. A lock kept by a dropped handle is tested before a missing file. The old contents go only
    // when creating succeeds.
    void Open(bool anew) {
        const int got = Run([&] { anew ? file_->CreateAnew() : file_->Reopen(); });
        int expected = 0;
        model_.open = false;
        model_.position = 0;
        if (model_.heldByDropped)
            expected = 32;
        else if (!anew && !model_.exists)
            expected = 2;
        if (expected == 0) {
            model_.open = true;
            if (anew) {
                model_.bytes.clear();
                model_.exists = true;
            }
        } else if (anew) {
            model_.exists = true;  // created, if missing, before the lock was refused
        }
        Expect(anew ? "create anew" : "reopen", got, expected);
    }

    void Close() {
        Expect("close", Run([&] { file_->Close(); }), model_.open ? 0 : 103);
        model_.open = false;
    }

    // Whole records count and a partial tail does not: 700 bytes hold 2 records of 318 and 64
    // bytes over.
    void RecordCount() {
        std::int64_t count = -1;
        Expect("record count", Run([&] { count = file_->RecordCount(); }), model_.open ? 0 : 103);
        if (model_.open && count != model_.Size() / static_cast<std::int64_t>(RecordSize))
            Fail("record count " + std::to_string(count) + " of " + std::to_string(model_.Size()) + " bytes");
    }

    void AtEnd() {
        bool atEnd = false;
        Expect("end test", Run([&] { atEnd = file_->AtEnd(); }), model_.open ? 0 : 103);
        if (model_.open && atEnd != (model_.position >= model_.Size()))
            Fail("end test at " + std::to_string(model_.position) + " of " + std::to_string(model_.Size()));
    }

    void Seek(std::int32_t record) {
        // In 64 bits: no record number wraps round to another position.
        const std::int64_t offset = static_cast<std::int64_t>(record) * 318;
        // A closed file outranks a bad record number. On an open one, record -1 gives offset -318
        // and code 131, while a record past the end is accepted.
        const int expected = !model_.open ? 103 : offset < 0 ? 131 : 0;
        Expect("seek " + std::to_string(record), Run([&] { file_->Seek(record); }), expected);
        if (expected == 0) model_.position = offset;
    }

    // A short read still copies what there is and moves the position by that much. With 400 bytes
    // and position 318, 82 bytes arrive, the position becomes 400 and the code is 100.
    void Read() {
        const int got = Run([&] { file_->ReadRecord(buffer_); });
        if (!model_.open) {
            Expect("read", got, 103);
            return;
        }
        const std::int64_t available = std::clamp<std::int64_t>(model_.Size() - model_.position, 0, RecordSize);
        // After a seek past the end the source pointer would lie outside bytes, so nothing is
        // copied and the position stays.
        if (available > 0)
            std::memcpy(&model_.buffer, model_.bytes.data() + model_.position, static_cast<std::size_t>(available));
        model_.position += available;
        Expect("read at " + std::to_string(model_.position - available), got,
               available < static_cast<std::int64_t>(RecordSize) ? 100 : 0);
        CompareBuffer("read");
    }

    // Changes one byte in both buffers before writing, so that records differ from each other. The
    // change stays even if the write is refused, which is why both buffers get it before the open
    // test.
    void Write(std::uint8_t change) {
        if (model_.position > WriteLimit) return;
        // The factor spreads the changes over the record: change 100 gives 700 % 318, byte 64.
        reinterpret_cast<std::uint8_t*>(&buffer_)[change * 7u % RecordSize] = change;
        reinterpret_cast<std::uint8_t*>(&model_.buffer)[change * 7u % RecordSize] = change;
        const int got = Run([&] { file_->WriteRecord(buffer_); });
        if (!model_.open) {
            Expect("write", got, 5);
            return;
        }
        const auto at = static_cast<std::size_t>(model_.position);
        // Writing past the end fills the gap with zeros: 318 bytes and position 954 give 1272
        // bytes, of which 318 to 953 are zero.
        if (model_.bytes.size() < at + RecordSize) model_.bytes.resize(at + RecordSize, '\0');
        std::memcpy(model_.bytes.data() + at, &model_.buffer, RecordSize);
        model_.position += RecordSize;
        Expect("write", got, 0);
    }

    void Truncate() {
        if (model_.position > WriteLimit) return;
        Expect("truncate", Run([&] { file_->Truncate(); }), model_.open ? 0 : 103);
        // The file may also grow here: with the position past the end, zeros are added up to it.
        if (model_.open) model_.bytes.resize(static_cast<std::size_t>(model_.position), '\0');
    }

    // Binding while open drops the handle without closing it. No operation clears heldByDropped,
    // so every later open in this run expects 32.
    void Rebind() {
        Expect("bind", Run([&] { file_->Bind(path_); }), 0);
        model_.heldByDropped = model_.heldByDropped || model_.open;
        model_.open = false;
        model_.position = 0;
    }

    // Moves the file to the other of two names in the folder and binds that
    // name; an open file stays open, and a lock held on it moves with it.
    void Rename() {
        const std::size_t slash = path_.find_last_of('/');
        const std::string other =
            path_.substr(0, slash + 1) + (path_.substr(slash + 1) == "datos.dat" ? "otros.dat" : "datos.dat");
        const int got = Run([&] { file_->RenameTo(other); });
        Expect("rename to " + other, got, model_.exists ? 0 : 2);
        if (got == 0) path_ = other;
    }

    void Erase() {
        const int got = Run([&] { file_->Erase(); });
        // A missing file is tested first, then a handle still on it, whether current or dropped.
        const int expected = !model_.exists ? 2 : (model_.open || model_.heldByDropped) ? 32 : 0;
        Expect("erase", got, expected);
        if (expected == 0) {
            model_.exists = false;
            model_.bytes.clear();
        }
    }

    // The scan reads from the current position's end test on, record by
    // record from the first; it ends with the last record read in the buffer.
    void Scan(const std::string& name) {
        std::vector<std::int32_t> matches;
        const int got =
            Run([&] { ScanByName(*file_, buffer_, name, [&](std::int32_t index) { matches.push_back(index); }); });
        std::vector<std::int32_t> expected;
        int expectedCode = 0;
        if (!model_.open) {
            expectedCode = 103;
        } else {
            // The first end test uses the position left by earlier operations, so a scan started
            // at the end reads nothing. Otherwise reading starts at record 0, wherever the
            // position was.
            for (std::int32_t index = 0; model_.position < model_.Size(); ++index) {
                model_.position = static_cast<std::int64_t>(index) * RecordSize;
                const std::int64_t available = std::min<std::int64_t>(model_.Size() - model_.position, RecordSize);
                std::memcpy(&model_.buffer, model_.bytes.data() + model_.position, static_cast<std::size_t>(available));
                model_.position += available;
                // A partial last record overwrites the start of the buffer and ends the scan with
                // 100; it is not compared with the name.
                if (available < static_cast<std::int64_t>(RecordSize)) {
                    expectedCode = 100;
                    break;
                }
                if (model_.buffer.Nombre.View() == name) expected.push_back(index);
            }
        }
        Expect("scan for " + Quoted(name), got, expectedCode);
        if (matches != expected)
            Fail("scan for " + Quoted(name) + " matched " + std::to_string(matches.size()) + " records, expected " +
                 std::to_string(expected.size()));
        CompareBuffer("scan");
    }

    void CompareBuffer(const std::string& after) {
        if (std::memcmp(&buffer_, &model_.buffer, RecordSize) != 0)
            Fail("buffer after " + after + " differs from the file");
    }

    // Ends the program's use of the file: every handle it holds is closed.
    std::string Finish() {
        // After this only model() and path() may be used, as the operations need file_.
        file_.reset();
        return problem_;
    }

    const FileModel& model() const { return model_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<TRecordFile> file_;
    FileModel model_;
    TEmpleado buffer_{};
    std::string problem_;
};

// Opens at the end so that tellg gives the size. If the file cannot be opened, the result is empty
// and exists is false.
std::string ReadWhole(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    exists = static_cast<bool>(in);
    std::string bytes(exists ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The name to look for: the Nombre of one of the complete records (so that
// the scan finds something), or the first bytes of the file (up to 45, so
// some names are too long to match).
std::string NameFrom(std::uint8_t choice, const std::string& file) {
    const std::size_t count = file.size() / RecordSize;
    if (choice < 128 && count > 0) {
        TEmpleado record;
        std::memcpy(&record, file.data() + (choice % count) * RecordSize, RecordSize);
        return std::string(record.Nombre.View());
    }
    // The subtraction is unsigned, so a choice below 128 with no complete record wraps and still
    // gives 0 to 45: choice 5 gives 27, choice 200 gives 26.
    return file.substr(0, std::min<std::size_t>(file.size(), (choice - 128u) % 46));
}

}  // namespace

// Byte 0 chooses the first name, byte 1 the number of operation bytes, and what follows them is
// the file. With 700 bytes and data[1] = 10, the file gets 688: two records and 52 bytes.
std::string CheckRecordFile(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return {};
    const std::size_t operationCount = std::min<std::size_t>(data[1], size - 2);
    const std::uint8_t* operations = data + 2;
    const std::string initial(reinterpret_cast<const char*>(data + 2 + operationCount), size - 2 - operationCount);
    const std::string path = ScratchFolder() + "/datos.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(initial.data(), static_cast<std::streamsize>(initial.size()));
        if (!out) return "cannot write " + path;
    }

    std::string problem;
    {
        Runner runner(path, initial);
        // Each input is opened, counted and scanned once before its operations, so the contents
        // are tested as they came.
        runner.Open(false);
        runner.RecordCount();
        runner.Scan(NameFrom(data[0], initial));
        for (std::size_t i = 0; i < operationCount && !runner.Failed(); ++i) {
            const std::uint8_t operation = operations[i];
            // The byte after an operation is its operand, where it takes one.
            const std::uint8_t operand = i + 1 < operationCount ? operations[i + 1] : 0;
            // The remainder gives every byte value a meaning: 20 is a seek with a four-byte
            // operand.
            switch (operation % 14) {
                case 0: runner.Open(false); break;
                case 1: runner.Open(true); break;
                case 2: runner.Close(); break;
                case 3: runner.RecordCount(); break;
                case 4: runner.AtEnd(); break;
                case 5:
                    runner.Seek(static_cast<std::int8_t>(operand));
                    ++i;
                    break;
                case 6: {
                    std::uint8_t wide[4] = {};
                    // Operand bytes past the end of the operations stay zero.
                    for (std::size_t k = 0; k < 4 && i + 1 + k < operationCount; ++k) wide[k] = operations[i + 1 + k];
                    std::int32_t record;
                    std::memcpy(&record, wide, 4);
                    runner.Seek(record);
                    i += 4;
                    break;
                }
                case 7: runner.Read(); break;
                case 8:
                    runner.Write(operand);
                    ++i;
                    break;
                case 9: runner.Truncate(); break;
                case 10: runner.Rebind(); break;
                case 11: runner.Erase(); break;
                case 12:
                    runner.Scan(NameFrom(operand, runner.model().bytes));
                    ++i;
                    break;
                case 13: runner.Rename(); break;
            }
        }
        // The handles must be closed before the file is read back and compared.
        problem = runner.Finish();
        if (problem.empty()) {
            bool exists = false;
            const std::string onDisk = ReadWhole(runner.path(), exists);
            // The name the file does not have now; a rename must leave nothing there.
            const std::string other = runner.path() == path ? ScratchFolder() + "/otros.dat" : path;
            if (exists != runner.model().exists)
                problem = exists ? "the file is still there" : "the file is gone";
            else if (access(other.c_str(), F_OK) == 0)
                problem = "a file is left under the name it had before";
            else if (onDisk != runner.model().bytes)
                problem = "the file holds " + std::to_string(onDisk.size()) + " bytes other than the " +
                          std::to_string(runner.model().Size()) + " expected";
        }
    }
    // The file may have ended under either name. Removing both lets the next input start with an
    // empty folder.
    unlink(path.c_str());
    unlink((ScratchFolder() + "/otros.dat").c_str());
    return problem;
}

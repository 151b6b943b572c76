/*
 * Checks how TRecordFile opens, reads, writes, cuts, erases and locks files of 318-byte records,
 * and which error code a failure carries. Most tests lay the file down with plain streams, run
 * operations on it, and compare the codes, the record contents or the bytes on disk. CodeOf turns
 * an operation into its error code, 0 when it succeeds. Two tests count the system calls of a
 * successful run through FailingFileSystem, then repeat the operation on a new file with one call
 * failing at a time. They arm the failure after the open, so that call 1 belongs to the operation
 * under test.
 */
#include <gtest/gtest.h>
#include <limits>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include "data/Errors.h"
#include "data/RecordFile.h"
#include "RecordFileTestSupport.h"
#include "support/Employees.h"
#include "support/FailingFileSystem.h"
#include "support/SparseDataFile.h"

namespace {

// Compares the records as they are stored, byte by byte, so a difference outside the named fields
// counts too.
bool SameBytes(const TEmpleado& a, const TEmpleado& b) { return std::memcmp(&a, &b, RecordSize) == 0; }

// gtest builds a new fixture for each test, so each has a folder of its own and names such as
// datos.orv can be used again without meeting another test's file or lock. QTemporaryDir removes
// the folder with its contents when the fixture goes.
class RecordFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // A file of `count` numbered records, plus `extraBytes` bytes of a last,
    // incomplete one.
    std::string MakeFile(const std::string& name, int count, int extraBytes = 0) {
        // An output stream opened this way cuts an existing file, so calling this again with the
        // same name starts from nothing. It closes as the function returns, before the caller can
        // open the path.
        std::ofstream out(Path(name), std::ios::binary);
        for (int i = 0; i < count; ++i) {
            const TEmpleado r = Numbered(i);
            out.write(reinterpret_cast<const char*>(&r), RecordSize);
        }
        out << std::string(extraBytes, 'x');
        return Path(name);
    }

    // Asks the system directly, not through TRecordFile, so the answer is the size on disk and the
    // call is not one that FailingFileSystem counts. A file that is not there gives -1, which is
    // how a test sees that an erase worked.
    static long long SizeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
    }

    QTemporaryDir dir;
};

TEST(EInOutError, MessagesOfTheCodes) {
    // Codes with a text of their own give that text; 32, 103 and 131 have none here and show the
    // number instead.
    const std::pair<int, const char*> table[] = {
        {2, "File not found"},     {3, "Invalid filename"},          {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {32, "I/O error 32"},      {103, "I/O error 103"},           {131, "I/O error 131"},
    };
    for (const auto& [code, message] : table) {
        const EInOutError e(code);
        EXPECT_EQ(e.ErrorCode, code);
        EXPECT_STREQ(e.what(), message);
    }
}

// Runs each operation on an object with no name and on one with a name but no open file. Reopen
// and create anew need only the name, so they fail with 102 without it and succeed with it. The
// others need an open file and give 103, except the write, which gives 5.
TEST_F(RecordFileTest, OperationsOnAFileThatIsNotOpen) {
    const std::string path = MakeFile("datos.orv", 1);
    TEmpleado buffer;
    struct Case {
        const char* operation;
        std::function<void(TRecordFile&)> run;
        int whenUnbound;
        int whenClosed;
    };
    const Case cases[] = {
        {"close", [](TRecordFile& f) { f.Close(); }, 103, 103},
        {"record count", [](TRecordFile& f) { f.RecordCount(); }, 103, 103},
        {"end test", [](TRecordFile& f) { f.AtEnd(); }, 103, 103},
        {"seek", [](TRecordFile& f) { f.Seek(0); }, 103, 103},
        {"read", [&](TRecordFile& f) { f.ReadRecord(buffer); }, 103, 103},
        {"truncate", [](TRecordFile& f) { f.Truncate(); }, 103, 103},
        {"write", [&](TRecordFile& f) { f.WriteRecord(buffer); }, 5, 5},
        {"reopen", [](TRecordFile& f) { f.Reopen(); }, 102, 0},
        {"create anew", [](TRecordFile& f) { f.CreateAnew(); }, 102, 0},
    };
    for (const Case& c : cases) {
        TRecordFile unbound;
        EXPECT_EQ(CodeOf([&] { c.run(unbound); }), c.whenUnbound) << c.operation;
        // A new object per case keeps one case from leaving the file open for the next. Destroying
        // it must also free the file: "reopen" leaves it open, and "create anew" then expects 0 on
        // the same path.
        TRecordFile closed;
        closed.Bind(path);
        EXPECT_EQ(CodeOf([&] { c.run(closed); }), c.whenClosed) << c.operation;
    }
    TRecordFile unbound;
    EXPECT_EQ(CodeOf([&] { unbound.Erase(); }), 102);
}

TEST_F(RecordFileTest, OpenAndEraseFailuresByPath) {
    const std::string plainFile = MakeFile("plain", 0);
    // The long name has 256 characters, one more than the 255 that Linux file systems commonly
    // allow in a name part. With its slash it is 257 long, below the 259 at which Bind cuts, so it
    // reaches the system whole.
    const std::pair<std::string, int> table[] = {
        {Path("missing.orv"), 2},         {Path("no-folder/missing.orv"), 3},
        {plainFile + "/inside.orv", 3},    // a file used as a folder
        {"/" + std::string(256, 'n'), 3},  // a name part too long
        {dir.path().toStdString(), 5},     // a folder is no data file
    };
    for (const auto& [path, code] : table) {
        TRecordFile file;
        file.Bind(path);
        EXPECT_EQ(CodeOf([&] { file.Reopen(); }), code) << path;
        EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    }
    // Create anew makes the file but not its folder, so a missing folder is 3 here as it is for
    // Reopen. The same object then takes another name, since the failed call left it closed.
    TRecordFile file;
    file.Bind(Path("no-folder/new.orv"));
    EXPECT_EQ(CodeOf([&] { file.CreateAnew(); }), 3);
    file.Bind(Path("missing.orv"));
    EXPECT_EQ(CodeOf([&] { file.Erase(); }), 2);
}

TEST_F(RecordFileTest, WritesAndReadsRecordsByNumber) {
    TRecordFile file;
    file.Bind(Path("datos.orv"));
    file.CreateAnew();
    for (int i = 0; i < 3; ++i) {
        // Seeking to the record count is how a record is appended: the count is also the number of
        // the first free place.
        file.Seek(file.RecordCount());
        file.WriteRecord(Numbered(i));
    }
    EXPECT_EQ(file.RecordCount(), 3);
    file.Seek(1);
    file.WriteRecord(Numbered(7));  // in place
    // Reopening an open file closes it first, so what was written is on disk when the size is
    // taken: 3 * 318 = 954 bytes. It also puts the position back at record 0, which the reads
    // below rely on, as they never seek and move on one record at a time.
    file.Reopen();
    EXPECT_EQ(SizeOf(Path("datos.orv")), 3 * 318);
    EXPECT_EQ(file.RecordCount(), 3);
    TEmpleado buffer;
    for (int expected : {0, 7, 2}) {
        EXPECT_FALSE(file.AtEnd());
        file.ReadRecord(buffer);
        EXPECT_TRUE(SameBytes(buffer, Numbered(expected))) << expected;
    }
    EXPECT_TRUE(file.AtEnd());
    // Truncate cuts at the position, not at a size given to it: from record 1 on everything goes,
    // and one record stays.
    file.Seek(1);
    file.Truncate();
    EXPECT_EQ(file.RecordCount(), 1);
    file.Close();
    EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    EXPECT_EQ(CodeOf([&] { file.Close(); }), 103);
    // Create anew cuts an existing file.
    file.CreateAnew();
    EXPECT_EQ(file.RecordCount(), 0);
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, SeekBeyondTheEndIsAcceptedButReadingThereFails) {
    TRecordFile file;
    file.Bind(MakeFile("datos.orv", 2));
    file.Reopen();
    // Record 5 would start at byte 1590 of a file of 636. The seek itself changes nothing and
    // fails nothing; only the read finds that there are no bytes.
    file.Seek(5);
    EXPECT_TRUE(file.AtEnd());
    TEmpleado buffer;
    EXPECT_EQ(CodeOf([&] { file.ReadRecord(buffer); }), 100);
}

TEST_F(RecordFileTest, AnIncompleteLastRecordIsNotCountedButNotTheEndEither) {
    TRecordFile file;
    // The file is 700 bytes long: two whole records make 636, and 64 are left over.
    file.Bind(MakeFile("datos.orv", 2, 700 - 636));
    file.Reopen();
    EXPECT_EQ(file.RecordCount(), 2);
    TEmpleado buffer;
    file.ReadRecord(buffer);
    file.ReadRecord(buffer);
    EXPECT_FALSE(file.AtEnd());
    EXPECT_EQ(CodeOf([&] { file.ReadRecord(buffer); }), 100);
    // The 64 bytes it got are in the buffer, and the position is after them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer), 64), std::string(64, 'x'));
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, NegativePositionsFailAndLeaveThePosition) {
    TRecordFile file;
    file.Bind(MakeFile("datos.orv", 3));
    file.Reopen();
    file.Seek(2);
    // Written out instead of using CodeOf because the message is checked as well as the code.
    try {
        file.Seek(-1);
        ADD_FAILURE() << "seek to -1 accepted";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 131);
        EXPECT_STREQ(e.what(), "I/O error 131");
    }
    // Negative however large, and past what a file offset can hold.
    for (const std::int64_t record :
         {std::int64_t{INT32_MIN} + 1, std::int64_t{INT64_MIN}, std::numeric_limits<std::int64_t>::max() / 318})
        EXPECT_EQ(CodeOf([&] { file.Seek(record); }), 131) << record;
    TEmpleado buffer;
    // No seek comes before this read: it gets record 2 only if all the refused seeks left the
    // position alone.
    file.ReadRecord(buffer);
    EXPECT_TRUE(SameBytes(buffer, Numbered(2)));
}

// Positions are worked out in 64 bits: a record whose 318-byte position a
// 32-bit product would wrap round (to a negative number, or to a small one
// inside the file) is past the end of this small file, never in it.
TEST_F(RecordFileTest, PositionsPast2GiBNeverWrapRoundIntoTheFile) {
    TRecordFile file;
    file.Bind(MakeFile("datos.orv", 3));
    file.Reopen();
    // Record 6753400 starts at byte 2147581200, just past 2^31, which is negative in 32 bits.
    // Records 13506187 and 27012373 start 170 bytes past 2^32 and 22 bytes past 2^33, so a wrapped
    // position would fall inside the 954 bytes of the file and the read would wrongly succeed. In
    // the last value the record number itself does not fit in 32 bits.
    for (const std::int64_t record :
         {std::int64_t{6753400}, std::int64_t{13506187}, std::int64_t{27012373}, (std::int64_t{1} << 31) + 7}) {
        SCOPED_TRACE(record);
        file.Seek(record);
        EXPECT_TRUE(file.AtEnd());
        TEmpleado buffer;
        EXPECT_EQ(CodeOf([&] { file.ReadRecord(buffer); }), 100);
    }
    EXPECT_EQ(file.RecordCount(), 3);
}

TEST_F(RecordFileTest, BindCutsTheNameAndDropsAnOpenHandle) {
    TRecordFile file;
    file.Bind(std::string(300, 'a'));
    EXPECT_EQ(file.name(), std::string(259, 'a'));

    const std::string path = MakeFile("datos.orv", 1);
    file.Bind(path);
    file.Reopen();
    file.Bind(path);  // the open handle stays open, and locked
    EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    // The lock taken by the first Reopen outlives the Bind, so the object is refused its own file
    // just as another object would be.
    EXPECT_EQ(CodeOf([&] { file.Reopen(); }), 32);
}

// Names are cut at 259 characters, never at 259 bytes of UTF-8, and never
// in the middle of a character.
TEST(RecordFileName, IsCutAtCharactersNotBytes) {
    const std::string n = "\xc3\xb1";         // "ñ", two bytes
    const std::string euro = "\xe2\x82\xac";  // "€", three bytes
    auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    // Bind alone cuts the name, so no file is needed. In the three-byte case 259 characters are
    // "ab" and 257 euro signs, 773 bytes. A cut at 259 bytes would keep 85 euro signs and two
    // bytes of the next.
    const struct {
        const char* what;
        std::string name;
        std::string expected;
    } cases[] = {
        {"short accented name kept whole", "/tmp/" + repeat(n, 200), "/tmp/" + repeat(n, 200)},
        {"259 characters of two bytes kept whole", repeat(n, 259), repeat(n, 259)},
        {"260 two-byte characters lose the last", repeat(n, 260), repeat(n, 259)},
        {"cut falls inside a three-byte character", "ab" + repeat(euro, 300), "ab" + repeat(euro, 257)},
        {"ASCII as before", std::string(300, 'a'), std::string(259, 'a')},
    };
    for (const auto& c : cases) {
        TRecordFile file;
        file.Bind(c.name);
        EXPECT_EQ(file.name(), c.expected) << c.what;
    }
}

// Both objects live in one process, so the lock has to hold between two opens of the same file and
// not merely between processes.
TEST_F(RecordFileTest, AFileHeldOpenCannotBeOpenedAgainNorErased) {
    const std::string path = MakeFile("datos.orv", 2);
    TRecordFile holder;
    holder.Bind(path);
    holder.Reopen();

    TRecordFile other;
    other.Bind(path);
    EXPECT_EQ(CodeOf([&] { other.Reopen(); }), 32);
    EXPECT_EQ(other.state(), TRecordFile::State::Closed);
    // Create anew has to get the lock before it cuts anything; cutting as part of the open would
    // empty the holder's file and only then report 32.
    EXPECT_EQ(CodeOf([&] { other.CreateAnew(); }), 32);
    EXPECT_EQ(SizeOf(path), 636) << "create anew must not cut a file held open";
    EXPECT_EQ(CodeOf([&] { other.Erase(); }), 32);
    // Erase is refused to the holder too: the file must be closed first, whoever has it open.
    EXPECT_EQ(CodeOf([&] { holder.Erase(); }), 32);
    EXPECT_EQ(SizeOf(path), 636);

    // Plain readers are not kept out.
    std::ifstream reader(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 636u);

    // Reopening the holder itself closes it first.
    holder.Reopen();
    // The close frees the file for the other object, which in turn closes it before erasing.
    // SizeOf then gives -1 because the path is gone.
    holder.Close();
    other.Reopen();
    other.Close();
    other.Erase();
    EXPECT_EQ(SizeOf(path), -1);
}

TEST_F(RecordFileTest, AFileHeldOpenByAnotherProcessCannotBeOpenedNorErased) {
    const std::string path = MakeFile("datos.orv", 1);
    // Two pipes keep the processes in step: the child writes to `ready` once it has tried to open
    // the file, and waits on `release` until the parent has made its checks.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 1;
        {
            TRecordFile holder;
            holder.Bind(path);
            try {
                holder.Reopen();
                status = 0;
            } catch (...) {}
            // Sent even when the open failed, so that the parent is not left waiting; the failure
            // reaches it through the exit status. The read then blocks with the file still held,
            // and the holder is destroyed at the end of the block. _exit leaves without returning
            // into gtest or destroying the fixture, whose folder the parent still uses.
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);
        }
        ::_exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    TRecordFile file;
    file.Bind(path);
    EXPECT_EQ(CodeOf([&] { file.Reopen(); }), 32);
    EXPECT_EQ(CodeOf([&] { file.Erase(); }), 32);

    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = -1;
    // Once the child has ended, its hold on the file is gone and the Reopen below can succeed.
    // Status 0 shows that the child really had the file open while the parent was refused.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    file.Reopen();
    EXPECT_EQ(file.RecordCount(), 1);
}

TEST_F(RecordFileTest, SystemErrorsBecomeTheOldCodes) {
    const std::string path = MakeFile("datos.orv", 1);
    const std::pair<int, int> table[] = {
        {ENOENT, 2},       {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},   {EPERM, 5}, {EROFS, 5},
        {ENAMETOOLONG, 3}, {ENOTDIR, 3}, {ENOSPC, 101}, {EDQUOT, 101}, {EIO, 31},
    };
    FailingFileSystem fs;
    ScopedFileSystem seam(fs);
    for (const auto& [error, code] : table) {
        TRecordFile file;
        file.Bind(path);
        // The count starts again at each arming, so 1 is the open in every round.
        fs.FailAt(1, error);  // the open
        EXPECT_EQ(CodeOf([&] { file.Reopen(); }), code) << std::strerror(error);
        EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    }
    // A lock held elsewhere, reported by the lock call.
    for (int error : {EAGAIN, EACCES}) {
        TRecordFile file;
        file.Bind(path);
        fs.FailAt(2, error);
        EXPECT_EQ(CodeOf([&] { file.Reopen(); }), 32) << std::strerror(error);
        EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    }
    fs.Disarm();
}

TEST_F(RecordFileTest, AFailedCloseStillClosesTheFile) {
    TRecordFile file;
    file.Bind(MakeFile("datos.orv", 1));
    FailingFileSystem fs;
    ScopedFileSystem seam(fs);
    file.Reopen();
    // Armed after the Reopen, so the first call to fail is one made by Close.
    fs.FailAt(1, EIO);
    EXPECT_EQ(CodeOf([&] { file.Close(); }), 31);
    EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    EXPECT_EQ(CodeOf([&] { file.Close(); }), 103);
}

// A write that fails at any of its system calls, or writes only part of the
// record, leaves the file with whole records only, as they were.
TEST_F(RecordFileTest, AFailedWriteLeavesNoPartialRecord) {
    FailingFileSystem fs;
    ScopedFileSystem seam(fs);
    // Counts the calls of one successful append. The loop below then expects a failure at each
    // call up to this number for all three targets, so a call whose error WriteRecord ignored
    // would break the test.
    long callsOfAWrite = 0;
    {
        TRecordFile file;
        file.Bind(MakeFile("count.orv", 0));
        file.Reopen();
        fs.ResetCount();
        file.WriteRecord(Numbered(9));
        callsOfAWrite = fs.Calls();
    }
    ASSERT_GT(callsOfAWrite, 0);

    for (std::int32_t target : {2, 4, 0}) {  // at the end, beyond it, in place
        for (long call = 1; call <= callsOfAWrite; ++call) {
            for (bool shortWrite : {false, true}) {
                const std::string path = MakeFile("datos.orv", 2);
                TRecordFile file;
                file.Bind(path);
                file.Reopen();
                // Target 4 lies two records past the end, so a write there first makes the file
                // longer. After a failure the size must be back at 636, with no hole left behind.
                file.Seek(target);
                if (shortWrite)
                    fs.ShortWriteAt(call, 100, ENOSPC);
                else
                    fs.FailAt(call, ENOSPC);
                EXPECT_EQ(CodeOf([&] { file.WriteRecord(Numbered(9)); }), 101)
                    << "record " << target << ", call " << call << (shortWrite ? ", short" : "");
                fs.Disarm();
                EXPECT_EQ(SizeOf(path), 636) << "record " << target << ", call " << call;

                // The position stayed at the record: writing again puts it there.
                file.WriteRecord(Numbered(9));
                file.Reopen();
                TEmpleado buffer;
                // Reads a record the write had no business with: record 1 when record 0 was the
                // target, otherwise record 0.
                file.Seek(target == 0 ? 1 : 0);
                file.ReadRecord(buffer);
                EXPECT_TRUE(SameBytes(buffer, Numbered(target == 0 ? 1 : 0)));
                file.Seek(target);
                file.ReadRecord(buffer);
                EXPECT_TRUE(SameBytes(buffer, Numbered(9)));
                file.Close();
            }
        }
    }
}

// A field of every record given one value: only those bytes change, from
// the position on, for whole records the file holds; anything past them is
// refused with the file untouched.
TEST_F(RecordFileTest, AFieldTakesItsValueInTheRecordsAskedAndNothingElseChanges) {
    // The range runs from the first byte of HorasComunes up to, but not including, the byte after
    // AdelantosPedidos. SetFieldDurably takes such offsets within a record and writes the same
    // bytes at that place in each record asked for.
    constexpr std::size_t From = offsetof(TEmpleado, HorasComunes);
    constexpr std::size_t To = offsetof(TEmpleado, AdelantosPedidos) + sizeof(Real48);
    const std::string value(To - From, '\x5a');
    struct Case {
        const char* what;
        int records, extraBytes, first, count;
        int code;
    };
    // 700 records are 222600 bytes, more than three times 64 KiB, so the change has to carry on
    // correctly from one piece to the next. Records 8 to 10 of a file of ten, and a sixth record
    // with only 100 bytes, are refused with 100 before any of the valid ones change.
    const Case cases[] = {
        {"every record", 700, 0, 0, 700, 0},  // past one piece of 64 KiB
        {"three in the middle", 10, 0, 4, 3, 0},
        {"every whole record of a file with a part of one at its end", 5, 100, 0, 5, 0},
        {"one past the end", 10, 0, 8, 3, 100},
        {"into the part of a record at the end", 5, 100, 0, 6, 100},
    };
    for (const Case& c : cases) {
        const std::string path = MakeFile("campo.orv", c.records, c.extraBytes);
        std::ifstream in(path, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), {});
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        file.Seek(c.first);
        EXPECT_EQ(CodeOf([&] { file.SetFieldDurably(c.count, From, To, value.data()); }), c.code) << c.what;
        file.Close();
        std::string expected = before;
        // When a refusal is expected the loop does not run, and the file must equal what it was
        // before.
        for (int r = c.first; c.code == 0 && r < c.first + c.count; ++r)
            expected.replace(static_cast<std::size_t>(r) * RecordSize + From, To - From, value);
        std::ifstream again(path, std::ios::binary);
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), {}) == expected) << c.what;
    }
}

// Past 4 GiB, where a 32-bit position would wrap round into the file: the
// field changes in the last record alone, and the hole before it stays one.
TEST_F(RecordFileTest, AFieldChangePast4GiBLandsInItsOwnRecord) {
    constexpr std::size_t From = offsetof(TEmpleado, HorasComunes);
    constexpr std::size_t To = offsetof(TEmpleado, AdelantosPedidos) + sizeof(Real48);
    const char zero[To - From] = {};
    const TEmpleado first = PayrollEmployee(0);
    const TEmpleado last = PayrollEmployee(1);
    TEmpleado changed = last;
    changed.HorasComunes = Real48{};
    changed.HorasExtras = Real48{};
    changed.AdelantosPedidos = Real48{};
    for (const std::int64_t records : WrappingRecordCounts()) {
        // Smaller counts cannot show the wrap. 13506186 records end 148 bytes short of 4 GiB and
        // are passed over; one more record is enough.
        if (records * static_cast<std::int64_t>(RecordSize) < (std::int64_t{1} << 32)) continue;
        SCOPED_TRACE(records);
        const std::string path = Path("grande.orv");
        // The skip ends the whole test, not just this round.
        if (!MakeSparseDataFile(path, records, first, last)) GTEST_SKIP() << "no sparse files of this size here";
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        file.Seek(records - 1);
        file.SetFieldDurably(1, From, To, zero);
        file.Close();
        EXPECT_TRUE(NothingWrittenInside(path, records, first, changed));
        // The record changed is the last one, so a write running past it would show as a longer
        // file.
        EXPECT_EQ(FileSizeOf(path), records * static_cast<std::int64_t>(RecordSize));
        std::remove(path.c_str());
    }
}

// The field change is all or nothing: failing at any of its system calls, it
// leaves the file as it was, for itself and for the next open.
TEST_F(RecordFileTest, AFieldChangeThatFailsAtAnyCallLeavesTheFileAsItWas) {
    constexpr std::size_t From = offsetof(TEmpleado, HorasComunes);
    constexpr std::size_t To = offsetof(TEmpleado, AdelantosPedidos) + sizeof(Real48);
    const char zero[To - From] = {};
    std::vector<TEmpleado> paid;
    // 300 records are 95400 bytes, more than one piece of 64 KiB, so a failure can also come when
    // part of the records have been dealt with.
    for (int i = 0; i < 300; ++i) paid.push_back(PayrollEmployee(i));
    const std::string before(reinterpret_cast<const char*>(paid.data()), paid.size() * RecordSize);
    const std::string path = Path("mes.orv");
    auto write = [&] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
    };
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    FailingFileSystem fs;
    ScopedFileSystem seam(fs);
    long calls = 0;
    {
        write();
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        fs.ResetCount();
        file.SetFieldDurably(300, From, To, zero);
        calls = fs.Calls();
        file.Close();
        // Without a visible change in the successful run, the comparisons with `before` below
        // would prove nothing.
        ASSERT_NE(read(), before);
    }
    ASSERT_GT(calls, 10);
    for (long call = 1; call <= calls; ++call) {
        write();
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        fs.ResetCount();
        fs.FailAt(call, EIO);
        const int code = CodeOf([&] { file.SetFieldDurably(300, From, To, zero); });
        // Disarmed before the close, so that the close and the next open meet no made-up failure.
        fs.Disarm();
        file.Close();
        // A hint that fails fails nothing; a failed call leaves the file as
        // it was, and so does the next open.
        const std::string now = read();
        EXPECT_TRUE(code == 0 || now == before) << "call " << call;
        // The next open must succeed and change nothing: if the failed call had left work for it
        // to finish or undo, the bytes read afterwards would differ from `now`.
        EXPECT_EQ(CodeOf([&] {
                      file.Reopen();
                      file.Close();
                  }),
                  0)
            << "call " << call;
        EXPECT_TRUE(read() == now) << "call " << call;
    }
}

}  // namespace

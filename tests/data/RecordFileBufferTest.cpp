// The record file's read-ahead and write buffers must never show anything
// but what the file holds: these tests mix reads, writes, truncation and
// failures across the buffers' edges and compare with the bytes on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "data/Errors.h"
#include "data/RecordFile.h"
#include "RecordFileTestSupport.h"
#include "support/Employees.h"
#include "support/FailingFileSystem.h"

namespace {

std::string BytesOf(const TEmpleado& r) { return std::string(reinterpret_cast<const char*>(&r), RecordSize); }

class RecordFileBufferTest : public ::testing::Test {
protected:
    std::string MakeFile(int count, int extraBytes = 0) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < count; ++i) out << BytesOf(Numbered(i));
        out << std::string(extraBytes, 'x');
        return path;
    }
    std::string Disk() const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string Records(const std::vector<int>& numbers) const {
        std::string bytes;
        for (int i : numbers) bytes += BytesOf(Numbered(i));
        return bytes;
    }
    std::string Read(TRecordFile& file, std::int32_t record) {
        TEmpleado buffer;
        file.Seek(record);
        file.ReadRecord(buffer);
        return BytesOf(buffer);
    }

    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/datos.orv";
};

TEST_F(RecordFileBufferTest, ReadsSeeTheWritesMadeBeforeThem) {
    TRecordFile file;
    file.Bind(MakeFile(10));
    file.Reopen();
    EXPECT_EQ(Read(file, 2), BytesOf(Numbered(2)));  // the read-ahead now holds records 2..
    file.Seek(4);
    file.WriteRecord(Numbered(40));  // in place, inside the read-ahead
    file.WriteRecord(Numbered(50));  // a run: this one may wait in memory
    EXPECT_EQ(Read(file, 3), BytesOf(Numbered(3)));
    EXPECT_EQ(Read(file, 4), BytesOf(Numbered(40)));
    EXPECT_EQ(Read(file, 5), BytesOf(Numbered(50)));
    EXPECT_EQ(Read(file, 6), BytesOf(Numbered(6)));
    file.Close();
    EXPECT_EQ(Disk(), Records({0, 1, 2, 3, 40, 50, 6, 7, 8, 9}));
}

// Each command reopens the file: what another program wrote in between is
// what the next command reads, and the size it counts.
TEST_F(RecordFileBufferTest, AReopenForgetsEverythingReadBefore) {
    TRecordFile file;
    file.Bind(MakeFile(3));
    file.Reopen();
    EXPECT_EQ(Read(file, 0), BytesOf(Numbered(0)));
    EXPECT_EQ(file.RecordCount(), 3);
    file.Close();
    {
        std::fstream other(path, std::ios::binary | std::ios::in | std::ios::out);
        other.seekp(318);
        other << BytesOf(Numbered(11));
        other.seekp(0, std::ios::end);
        other << BytesOf(Numbered(33));
    }
    file.Reopen();
    EXPECT_EQ(file.RecordCount(), 4);
    EXPECT_EQ(Read(file, 1), BytesOf(Numbered(11)));
    EXPECT_EQ(Read(file, 3), BytesOf(Numbered(33)));
}

TEST_F(RecordFileBufferTest, TruncateCutsWhatTheReadAheadHolds) {
    TRecordFile file;
    file.Bind(MakeFile(6));
    file.Reopen();
    EXPECT_EQ(Read(file, 0), BytesOf(Numbered(0)));
    file.Seek(2);
    file.Truncate();
    EXPECT_EQ(file.RecordCount(), 2);
    file.Seek(2);
    EXPECT_TRUE(file.AtEnd());
    TEmpleado buffer;
    EXPECT_EQ(CodeOf([&] { file.ReadRecord(buffer); }), 100);
    EXPECT_EQ(Read(file, 1), BytesOf(Numbered(1)));
    // Records written after the cut are read back, not the old ones.
    file.Seek(2);
    file.WriteRecord(Numbered(20));
    file.WriteRecord(Numbered(30));
    EXPECT_EQ(Read(file, 3), BytesOf(Numbered(30)));
    file.Close();
    EXPECT_EQ(Disk(), Records({0, 1, 20, 30}));
}

// Appends that still wait in memory count for the end test and the record
// count at once, and reach the disk by the close.
TEST_F(RecordFileBufferTest, AtEndAndCountFollowWritesPastTheOldEnd) {
    TRecordFile file;
    file.Bind(MakeFile(2));
    file.Reopen();
    const int added = 2000;  // several write buffers' worth
    std::vector<int> expected = {0, 1};
    for (int i = 0; i < added; ++i) {
        file.Seek(file.RecordCount());
        EXPECT_TRUE(file.AtEnd());
        file.WriteRecord(Numbered(100 + i));
        expected.push_back(100 + i);
    }
    EXPECT_EQ(file.RecordCount(), 2 + added);
    file.Seek(2 + added - 1);
    EXPECT_FALSE(file.AtEnd());
    EXPECT_EQ(Read(file, 2 + added - 1), BytesOf(Numbered(100 + added - 1)));
    file.Seek(2 + added + 3);  // beyond the end: a hole up to the next write
    EXPECT_TRUE(file.AtEnd());
    file.Close();
    EXPECT_EQ(Disk(), Records(expected));
}

// A file of whole records plus 64 bytes, read through read-ahead fills of
// every size: the count leaves the part out, the end test does not, and the
// read of the part fails with its bytes in the buffer.
TEST_F(RecordFileBufferTest, AnIncompleteLastRecordAtAnySize) {
    for (int count : {2, 13, 412, 1000}) {
        TRecordFile file;
        file.Bind(MakeFile(count, 64));
        file.Reopen();
        EXPECT_EQ(file.RecordCount(), count);
        TEmpleado buffer;
        for (int i = 0; i < count; ++i) {
            ASSERT_FALSE(file.AtEnd()) << count << " records, at " << i;
            file.Seek(i);
            file.ReadRecord(buffer);
            ASSERT_EQ(BytesOf(buffer), BytesOf(Numbered(i))) << count << " records, at " << i;
        }
        EXPECT_FALSE(file.AtEnd()) << count;
        EXPECT_EQ(CodeOf([&] { file.ReadRecord(buffer); }), 100) << count;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer), 64), std::string(64, 'x')) << count;
        EXPECT_TRUE(file.AtEnd()) << count;
        file.Close();
    }
}

// A disk with unreadable bytes from `bad` on: a read that starts there
// fails, one that reaches them stops short before them, as the system does.
class BadSectorFileSystem : public FileSystem {
public:
    explicit BadSectorFileSystem(off_t bad) : bad_(bad) {}
    ssize_t PRead(int fd, void* buffer, size_t size, off_t offset) override {
        // At or past the file's end no sector is read: the file system
        // answers from the size alone.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && offset >= info.st_size) return FileSystem::PRead(fd, buffer, size, offset);
        if (offset >= bad_ && offset < bad_ + 4096) {
            errno = EIO;
            return -1;
        }
        if (offset < bad_ && offset + static_cast<off_t>(size) > bad_) size = static_cast<size_t>(bad_ - offset);
        return FileSystem::PRead(fd, buffer, size, offset);
    }

private:
    off_t bad_;
};

// As with one read per record: bad bytes at a record's start fail its read
// with the system's error (EIO: 31); bad bytes inside it cut its read short
// (100). Either way the records before it read well, and it is the one that
// fails, however the read-ahead was filled.
TEST_F(RecordFileBufferTest, AReadFailureSurfacesAtTheRecordThatHoldsTheBadBytes) {
    for (int badRecord : {0, 1, 300, 999}) {
        for (int inside : {0, 100}) {
            const std::string what = std::to_string(badRecord) + " + " + std::to_string(inside);
            MakeFile(1000);
            BadSectorFileSystem fs(static_cast<off_t>(badRecord) * 318 + inside);
            ScopedFileSystem seam(fs);
            TRecordFile file;
            file.Bind(path);
            file.Reopen();
            TEmpleado buffer;
            std::int32_t i = 0;
            int code = 0;
            while (code == 0 && !file.AtEnd()) {
                file.Seek(i);
                ++i;
                code = CodeOf([&] { file.ReadRecord(buffer); });
                if (code == 0) ASSERT_EQ(BytesOf(buffer), BytesOf(Numbered(i - 1))) << what;
            }
            EXPECT_EQ(i - 1, badRecord) << what;
            EXPECT_EQ(code, inside == 0 ? 31 : 100) << what;
            if (inside > 0)
                EXPECT_EQ(BytesOf(buffer).substr(0, inside), BytesOf(Numbered(badRecord)).substr(0, inside)) << what;
        }
    }
}

// A disk with room for `capacity` bytes of this file: reservations past it
// are refused, and a write past it stops short there.
class SmallDiskFileSystem : public FileSystem {
public:
    explicit SmallDiskFileSystem(off_t capacity) : capacity_(capacity) {}
    ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (offset + static_cast<off_t>(size) <= capacity_) return FileSystem::PWrite(fd, buffer, size, offset);
        if (offset >= capacity_) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystem::PWrite(fd, buffer, static_cast<size_t>(capacity_ - offset), offset);
    }
    int Reserve(int fd, off_t offset, off_t length) override {
        if (offset + length > capacity_) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystem::Reserve(fd, offset, length);
    }

private:
    off_t capacity_;
};

// Records that wait in memory never hide a full disk: "Disk full" comes at
// the very write that does not fit, and the file keeps whole records only.
TEST_F(RecordFileBufferTest, DiskFullComesAtTheWriteThatDoesNotFit) {
    for (int fitting : {0, 1, 5, 900, 1700}) {
        MakeFile(0);
        SmallDiskFileSystem fs(static_cast<off_t>(fitting) * 318 + 50);
        ScopedFileSystem seam(fs);
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        int code = 0;
        int written = 0;
        for (; written < 2000 && code == 0; ++written) {
            file.Seek(file.RecordCount());
            code = CodeOf([&] { file.WriteRecord(Numbered(written)); });
        }
        EXPECT_EQ(written - 1, fitting);
        EXPECT_EQ(code, 101) << fitting;
        EXPECT_EQ(file.RecordCount(), fitting);
        file.Close();
        std::vector<int> expected;
        for (int i = 0; i < fitting; ++i) expected.push_back(i);
        EXPECT_EQ(Disk(), Records(expected)) << fitting;
    }
}

// Whatever call of a run of writes fails, the failure is reported (at the
// write, or at the close that writes what waits) and the file holds a whole
// number of the records, in order.
TEST_F(RecordFileBufferTest, AFailedRunOfWritesLeavesWholeRecordsInOrder) {
    const int count = 1200;
    // Arms the failure once the file is open; counts from there.
    auto run = [&](const std::function<void()>& arm) {
        TRecordFile file;
        file.Bind(path);
        file.Reopen();
        arm();
        return CodeOf([&] {
            for (int i = 0; i < count; ++i) {
                file.Seek(file.RecordCount());
                file.WriteRecord(Numbered(i));
            }
            file.Close();
        });
    };
    FailingFileSystem fs;
    ScopedFileSystem seam(fs);
    MakeFile(0);
    ASSERT_EQ(run([&] { fs.ResetCount(); }), 0);
    const long calls = fs.Calls();
    std::vector<int> all;
    for (int i = 0; i < count; ++i) all.push_back(i);
    ASSERT_EQ(Disk(), Records(all));
    ASSERT_LT(calls, count / 10) << "the records went out one call each";

    for (long n = 1; n <= calls; ++n) {
        for (bool shortWrite : {false, true}) {
            MakeFile(0);
            const int code = run([&] {
                if (shortWrite)
                    fs.ShortWriteAt(n, 1000, ENOSPC);
                else
                    fs.FailAt(n, EIO);
            });
            fs.Disarm();
            EXPECT_NE(code, 0) << "call " << n;
            const std::string disk = Disk();
            ASSERT_EQ(disk.size() % 318, 0u) << "call " << n;
            EXPECT_EQ(disk, Records(all).substr(0, disk.size())) << "call " << n;
        }
    }
}

}  // namespace

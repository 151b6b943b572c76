// The list window's roster: the whole file read beside a holder, searched
// and sorted in memory.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include "data/Errors.h"
#include "data/Posix.h"
#include "data/RecordFile.h"
#include "operations/EmployeeRoster.h"
#include "support/Employees.h"

namespace {

std::string WriteFile(const QTemporaryDir& dir, const std::vector<TEmpleado>& records) {
    const std::string path = dir.path().toStdString() + "/datos.orv";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const TEmpleado& r : records) out.write(reinterpret_cast<const char*>(&r), RecordSize);
    return path;
}

std::vector<std::int64_t> Rows(const EmployeeRoster& roster) {
    std::vector<std::int64_t> rows;
    for (std::size_t i = 0; i < roster.RowCount(); ++i) rows.push_back(roster.RecordAt(i));
    return rows;
}

TEST(EmployeeRoster, ReadsAFileAWindowHoldsAndKeepsItsSearchAndSortAcrossReads) {
    QTemporaryDir dir;
    const std::string path =
        WriteFile(dir, {PaidEmployee("Ana", 10, 10, 0, 0, 0), PaidEmployee("Enorme", 1e20L, 1e20L, 0, 0, 0),
                        PaidEmployee("Bruno", 1, 1, 0, 0, 0), PaidEmployee("anabel", 5, 5, 0, 0, 0)});
    TRecordFile window;
    window.Bind(path);
    window.Reopen();
    EmployeeRoster roster;
    roster.Load(path);
    EXPECT_EQ(roster.Total(), 4);
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{0, 1, 2, 3}));

    // A pay the sheet cannot compute sorts first; the rest as numbers.
    roster.Sort(EmployeeRoster::Column::Liquido, true);
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{1, 2, 3, 0}));
    roster.Search("an");
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{3, 0}));
    // Narrowed, widened, narrowed again: always what a fresh search keeps.
    roster.Search("ana");
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{3, 0}));
    roster.Search("anab");
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{3}));
    roster.Search("a");
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{3, 0}));
    roster.Search("");
    roster.Sort(EmployeeRoster::Column::Nombre, false);
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{1, 2, 3, 0}));

    // Read again after the window adds one: the sort stays.
    AppendRecordsDurably(window, {Record("Zulema")});
    roster.Load(path);
    EXPECT_EQ(Rows(roster), (std::vector<std::int64_t>{4, 1, 2, 3, 0}));
    EXPECT_EQ(roster.RowOf(2), std::optional<std::size_t>(2));
    window.Close();
}

// Read in parts, a record at a time, with the search and the sort changed
// on the way: the rows are at every step those of the records taken, and at
// the end those of the file read whole.
TEST(EmployeeRoster, ReadInPartsItEndsWithTheRowsOfAWholeReading) {
    QTemporaryDir dir;
    const std::string path =
        WriteFile(dir, {Record("Ana"), Record("Bruno"), Record("anabel"), Record("Carla"), Record("Mariana")});
    EmployeeRoster whole;
    whole.Search("an");
    whole.Sort(EmployeeRoster::Column::Nombre, false);
    whole.Load(path);

    EmployeeRoster roster;
    roster.Search("an");
    RosterReading reading(path);
    roster.Begin(reading.Total());
    EXPECT_EQ(roster.Expected(), 5);
    const std::vector<std::vector<std::int64_t>> rowsAfter = {{0}, {0}, {0, 2}, {2, 0}, {4, 2, 0}};
    for (std::size_t part = 0; !reading.Done(); ++part) {
        roster.Take(reading.ReadPart(1));
        if (part == 3) roster.Sort(EmployeeRoster::Column::Nombre, false);
        if (roster.PlacesAtTheEnd())
            roster.PlaceAtTheEnd(roster.UnplacedRows());
        else
            roster.PlaceAll();
        EXPECT_EQ(Rows(roster), rowsAfter[part]) << part;
        EXPECT_EQ(roster.Total(), static_cast<std::int64_t>(part + 1));
    }
    EXPECT_EQ(Rows(roster), Rows(whole));
    // The reading held the file as a reader until its last part, and no more.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(TryLock(fd, LockByte::Change, F_WRLCK));
    ::close(fd);
}

TEST(EmployeeRoster, AReadingInPartsHoldsTheFileAsAReaderUntilItsLastPart) {
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, {Record("Ana"), Record("Bruno")});
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        RosterReading reading(path);
        reading.ReadPart(1);
        // Half read, it holds the file as a reader: a change waits.
        EXPECT_FALSE(TryLock(fd, LockByte::Change, F_WRLCK));
    }
    EXPECT_TRUE(TryLock(fd, LockByte::Change, F_WRLCK));  // dropped, it lets go
    ::close(fd);
}

TEST(EmployeeRoster, AnEmptyFileHasNoRowsWhetherReadWholeOrInParts) {
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, {});
    EmployeeRoster roster;
    roster.Load(path);
    EXPECT_EQ(roster.Total(), 0);
    EXPECT_EQ(roster.RowCount(), 0u);
    RosterReading reading(path);
    EXPECT_TRUE(reading.Done());
    EXPECT_TRUE(reading.ReadPart(10).starts.empty());
}

TEST(EmployeeRoster, AFileThatCannotBeReadLeavesTheRosterAsItWas) {
    QTemporaryDir dir;
    const std::string path = WriteFile(dir, {Record("Ana")});
    EmployeeRoster roster;
    roster.Load(path);
    EXPECT_THROW(roster.Load(path + ".no"), EInOutError);
    EXPECT_EQ(roster.Total(), 1);
    EXPECT_EQ(roster.RowCount(), 1u);
}

}  // namespace

// Readers beside a holder: a reader never sees the middle of a change. A
// change in flight makes a reader wait, and a reader makes the next change
// wait; neither is refused and neither deadlocks.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordJournal.h"
#include "data/RecordFile.h"
#include "support/Employees.h"
#include "RecordFileTestSupport.h"

namespace {

// Passes every call through; records when a thread starts waiting for a lock,
// and can hold the writer at its first sync of the data file (inside the
// change, after the records were written) until released.
class Gate : public FileSystem {
public:
    int Lock(int fd, int command, struct flock* lock) override {
        if (command == F_OFD_SETLKW) Note(waiting_);
        return FileSystem::Lock(fd, command, lock);
    }
    int Sync(int fd) override {
        if (holdAtSync_ && std::this_thread::get_id() != main_) {
            holdAtSync_ = false;
            Note(held_);
            std::unique_lock<std::mutex> guard(mutex_);
            changed_.wait(guard, [&] { return released_; });
        }
        return FileSystem::Sync(fd);
    }
    // Holds the first sync made by a thread other than the test's own.
    void HoldWriterAtSync() {
        main_ = std::this_thread::get_id();
        holdAtSync_ = true;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits until `count` lock waits were begun, or the writer is held.
    void AwaitWaits(int count) {
        Await([&] { return waiting_ >= count; });
    }
    void AwaitHeld() {
        Await([&] { return held_ > 0; });
    }
    int Waits() {
        std::lock_guard<std::mutex> guard(mutex_);
        return waiting_;
    }

private:
    void Note(int& counter) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++counter;
        changed_.notify_all();
    }
    template <typename Condition>
    void Await(Condition condition) {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, condition);
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int held_ = 0;
    bool released_ = false;
    std::atomic<bool> holdAtSync_ = false;
    std::thread::id main_;
};

std::vector<std::string> ReadAll(TRecordFile& file) {
    std::vector<std::string> names;
    TEmpleado e;
    for (int i = 0; !file.AtEnd(); ++i) {
        file.Seek(i);
        file.ReadRecord(e);
        names.emplace_back(e.Nombre.Text());
    }
    return names;
}

class ReadersWhileChangingTest : public ::testing::Test {
protected:
    ReadersWhileChangingTest() {
        path_ = folder_.path().toStdString() + "/datos.orv";
        std::ofstream out(path_, std::ios::binary);
        for (const char* name : {"Ana", "Luis", "Eva"}) {
            const TEmpleado e = Record(name);
            out.write(reinterpret_cast<const char*>(&e), sizeof e);
        }
    }
    QTemporaryDir folder_;
    std::string path_;
};

TEST_F(ReadersWhileChangingTest, AReaderWaitsForAChangeInFlightAndThenSeesItWhole) {
    Gate gate;
    ScopedFileSystem scope(gate);
    TRecordFile window;
    window.Bind(path_);
    window.Reopen();
    gate.HoldWriterAtSync();
    std::thread writer([&] { AppendRecordsDurably(window, {Record("Sol"), Record("Mar")}); });
    gate.AwaitHeld();

    std::vector<std::string> seen;
    int code = -1;
    const int waitsBefore = gate.Waits();
    std::thread reader([&] {
        TRecordFile exporter;
        exporter.Bind(path_);
        code = CodeOf([&] {
            exporter.ReopenForReading();
            seen = ReadAll(exporter);
            exporter.Close();
        });
    });
    gate.AwaitWaits(waitsBefore + 1);  // the reader waits for the change lock
    EXPECT_TRUE(seen.empty());
    gate.Release();
    writer.join();
    reader.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Ana", "Luis", "Eva", "Sol", "Mar"}));
    window.Close();
}

TEST_F(ReadersWhileChangingTest, AChangeWaitsForAReaderAndASecondHolderIsStillRefused) {
    Gate gate;
    ScopedFileSystem scope(gate);
    TRecordFile window, exporter, second;
    window.Bind(path_);
    window.Reopen();
    exporter.Bind(path_);
    exporter.ReopenForReading();
    second.Bind(path_);
    EXPECT_EQ(CodeOf([&] { second.Reopen(); }), 32);
    EXPECT_EQ(CodeOf([&] { exporter.WriteRecord(Record("X")); }), 5);

    const int waitsBefore = gate.Waits();
    int code = -1;
    std::thread writer([&] { code = CodeOf([&] { AppendRecordsDurably(window, {Record("Sol")}); }); });
    gate.AwaitWaits(waitsBefore + 1);  // the change waits for the reader
    EXPECT_EQ(ReadAll(exporter), (std::vector<std::string>{"Ana", "Luis", "Eva"}));
    exporter.Close();
    writer.join();
    EXPECT_EQ(code, 0);
    exporter.ReopenForReading();
    EXPECT_EQ(ReadAll(exporter), (std::vector<std::string>{"Ana", "Luis", "Eva", "Sol"}));
    exporter.Close();
    window.Close();
}

}  // namespace

namespace {

// A folder mounted without locks (NFS "nolock" gone wrong, a file system
// that has none) answers every lock with ENOLCK.
class NoLocks : public FileSystem {
public:
    int Lock(int, int, struct flock*) override {
        errno = ENOLCK;
        return -1;
    }
};

TEST_F(ReadersWhileChangingTest, AFileSystemWithoutLocksIsRefusedNotUsedUnprotected) {
    NoLocks noLocks;
    ScopedFileSystem scope(noLocks);
    TRecordFile file;
    file.Bind(path_);
    const int expected = 1000 + ENOLCK;  // "I/O error 1037.", the system's own code
    EXPECT_EQ(CodeOf([&] { file.Reopen(); }), expected);
    EXPECT_EQ(file.state(), TRecordFile::State::Closed);
    EXPECT_EQ(CodeOf([&] { file.ReopenForReading(); }), expected);
    EXPECT_EQ(CodeOf([&] { file.CreateAnew(); }), expected);
}

// A reader that may not write finds a change cut short: it is refused, the
// file is not read half changed, and the refusal says why.
class ReadOnlyAccount : public FileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_ACCMODE) != O_RDONLY) {
            errno = EACCES;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }
};

TEST_F(ReadersWhileChangingTest, AReaderWithoutWriteAccessIsRefusedAPendingChange) {
    {
        const int fd = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        const TEmpleado added = Record("Sol");
        PendingChange change;
        change.oldSize = 3 * 318;
        change.offset = 3 * 318;
        change.end = 4 * 318;
        change.after = reinterpret_cast<const char*>(&added);
        change.afterLength = sizeof added;
        ChangeJournal journal = ChangeJournal::Arm(fd, path_, change);
        ASSERT_EQ(::pwrite(fd, &added, sizeof added, 3 * 318), static_cast<ssize_t>(sizeof added));
        ::close(fd);
    }  // cut short: the entry stays
    {
        ReadOnlyAccount readOnly;
        ScopedFileSystem scope(readOnly);
        TRecordFile exporter;
        exporter.Bind(path_);
        bool pending = false;
        EXPECT_EQ(CodeOf([&] {
                      try {
                          exporter.ReopenForReading();
                      } catch (const EPendingChangeNeedsWriteAccess&) {
                          pending = true;
                          throw;
                      }
                  }),
                  5);
        EXPECT_TRUE(pending);
        EXPECT_EQ(exporter.state(), TRecordFile::State::Closed);
    }
    // Whoever may write settles it; then everyone reads the file as it was.
    TRecordFile exporter;
    exporter.Bind(path_);
    exporter.ReopenForReading();
    EXPECT_EQ(ReadAll(exporter), (std::vector<std::string>{"Ana", "Luis", "Eva"}));
}

}  // namespace

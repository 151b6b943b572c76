// The changes both front ends make, under their one failure policy: every
// call of the file system each change makes is made to fail in turn; the
// change then throws an EInOutError naming the file that failed (the data
// file, its journal beside it or their folder, or the scratch file) and leaves the data file as it was,
// unless the error says the change is stored, and then the file holds it.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include "data/RecordFile.h"
#include "operations/EmployeeChanges.h"
#include "support/Employees.h"
#include "support/FailingFileSystem.h"

namespace {

std::vector<std::string> NamesIn(const std::string& path) {
    TRecordFile file;
    file.Bind(path);
    file.Reopen();  // settles what a change cut short left
    std::vector<std::string> names;
    TEmpleado e;
    for (std::int64_t i = 0; !file.AtEnd(); ++i) {
        file.Seek(i);
        file.ReadRecord(e);
        names.push_back(e.Nombre.Text());
    }
    file.Close();
    return names;
}

struct Change {
    const char* name;
    std::function<void(TRecordFile& archivo, TRecordFile& auxiliar)> run;
    std::vector<std::string> after;
};

const Change Changes[] = {
    {"append",
     [](TRecordFile& a, TRecordFile&) { AppendEmployee(a, Record("Nueva")); },
     {"E0", "E1", "E2", "E3", "Nueva"}},
    {"replace",
     [](TRecordFile& a, TRecordFile&) { ReplaceEmployee(a, 1, Record("Otra")); },
     {"E0", "Otra", "E2", "E3"}},
    {"remove a middle record",
     [](TRecordFile& a, TRecordFile& aux) {
         TEmpleado moved;
         RemoveEmployee(a, aux, 1, moved);
     },
     {"E0", "E2", "E3"}},
    {"remove the last record",
     [](TRecordFile& a, TRecordFile& aux) {
         TEmpleado moved;
         RemoveEmployee(a, aux, 3, moved);
     },
     {"E0", "E1", "E2"}},
    {"append imported rows",
     [](TRecordFile& a, TRecordFile&) {
         int left = 3;
         AppendImportedRows(a, 3, [&](TEmpleado& e) {
             e = Record("I" + std::to_string(left));
             return left-- > 0;
         });
     },
     {"E0", "E1", "E2", "E3", "I3", "I2", "I1"}},
};

class EmployeeChangesTest : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        const char* state = std::getenv("XDG_STATE_HOME");
        previousState_ = state ? state : "";
        setenv("XDG_STATE_HOME", (root() + "/estado").c_str(), 1);
    }
    void TearDown() override { setenv("XDG_STATE_HOME", previousState_.c_str(), 1); }

    std::string root() const { return dir_.path().toStdString(); }
    std::string data() const { return root() + "/datos.orv"; }
    std::string scratch() const { return root() + "/Auxiliar.dat"; }

    void WriteData() {
        std::ofstream out(data(), std::ios::binary | std::ios::trunc);
        for (const TEmpleado& e : Named({"E0", "E1", "E2", "E3"}))
            out.write(reinterpret_cast<const char*>(&e), sizeof e);
    }

    // Runs the change on freshly opened files, failing call `failAt` (0: none).
    // Returns the error thrown, if any.
    std::optional<EInOutError> Run(const Change& change, FailingFileSystem& fs, long failAt, bool& stored) {
        WriteData();
        TRecordFile archivo, auxiliar;
        archivo.Bind(data());
        auxiliar.Bind(scratch());
        archivo.Reopen();
        fs.FailAt(failAt, EIO);
        stored = false;
        std::optional<EInOutError> failure;
        try {
            ScopedFileSystem scope(fs);
            change.run(archivo, auxiliar);
        } catch (const EChangeFailed& e) {
            stored = e.Stored;
            failure = e;
        } catch (const EInOutError& e) {
            failure = e;
        }
        fs.Disarm();
        return failure;
    }

    QTemporaryDir dir_;
    std::string previousState_;
};

TEST_P(EmployeeChangesTest, EveryFailureNamesItsFileAndLeavesTheFileAsItWasUnlessStored) {
    const Change& change = GetParam();
    const std::vector<std::string> before = {"E0", "E1", "E2", "E3"};
    FailingFileSystem fs;
    bool stored = false;
    ASSERT_FALSE(Run(change, fs, 0, stored).has_value());
    EXPECT_EQ(NamesIn(data()), change.after);
    const long calls = fs.Calls();
    ASSERT_GT(calls, 3);

    int failures = 0;
    for (long n = 1; n <= calls; ++n) {
        const auto failure = Run(change, fs, n, stored);
        const std::string what = std::string(change.name) + ", call " + std::to_string(n) + " of " +
                                 std::to_string(calls) + " (" + (fs.FailedCall() ? fs.FailedCall() : "none") + ")";
        if (!failure) {
            // A call whose failure the change gets round (a hint, a retry):
            // then the change is whole.
            EXPECT_EQ(NamesIn(data()), change.after) << what;
            continue;
        }
        ++failures;
        EXPECT_EQ(failure->ErrorCode, 31) << what << ": " << failure->what();
        const std::string& path = failure->Path;
        // The data file, the scratch file, the journal beside either, their
        // folder (synced for the journal's name), a lock in the state folder.
        // The journal beside either, under its own name or the one it takes
        // while being undone.
        const bool journal =
            path.rfind(root() + "/.", 0) == 0 && (path.ends_with(".diario") || path.ends_with(".diario.deshaciendo"));
        const bool known =
            path == data() || path == scratch() || journal || path == root() || path.rfind(root() + "/estado/", 0) == 0;
        EXPECT_TRUE(known) << what << ": names «" << path << "»";
        EXPECT_EQ(NamesIn(data()), stored ? change.after : before) << what;
    }
    EXPECT_GT(failures, calls / 2) << change.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, EmployeeChangesTest, ::testing::ValuesIn(Changes), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

// The close that confirms an append fails, once: the records are taken back out,
// so asking again does not add them twice; the data file is the one named.
TEST(EmployeeChanges, AnAppendWhoseCloseFailsIsTakenBackAndNamesTheDataFile) {
    QTemporaryDir dir;
    setenv("XDG_STATE_HOME", (dir.path() + "/estado").toLocal8Bit().constData(), 1);
    const std::string data = dir.path().toStdString() + "/datos.orv";
    std::ofstream(data, std::ios::binary).close();
    struct FailingClose : FileSystem {
        int dataFd = -1;
        std::string path;
        int Open(const char* p, int flags, mode_t mode) override {
            const int fd = FileSystem::Open(p, flags, mode);
            if (path == p) dataFd = fd;
            return fd;
        }
        bool failed = false;
        int Close(int fd) override {
            if (fd != dataFd || failed) return FileSystem::Close(fd);
            failed = true;
            dataFd = -1;
            FileSystem::Close(fd);
            errno = EIO;
            return -1;
        }
    } fs;
    fs.path = data;
    TRecordFile archivo;
    archivo.Bind(data);
    {
        ScopedFileSystem scope(fs);
        archivo.Reopen();
        try {
            AppendEmployee(archivo, Record("Nueva"));
            ADD_FAILURE() << "the failed close went unreported";
        } catch (const EChangeFailed& e) {
            EXPECT_EQ(e.Path, data);
            EXPECT_STREQ(e.what(), "I/O error 31");
            EXPECT_FALSE(e.Stored);
        }
    }
    EXPECT_EQ(NamesIn(data), std::vector<std::string>{});
}

}  // namespace

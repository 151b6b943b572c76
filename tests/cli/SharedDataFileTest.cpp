// One data file, several accounts: each "account" here is a home folder and
// a state folder of its own (HOME, XDG_STATE_HOME), and a change cut short is
// a child process killed at a chosen file-system call. Whoever opens the file
// next must see every confirmed change, no interrupted one half done, nothing
// applied to a file it does not belong to, and no lock-out; a finished
// change leaves no pay data behind.
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <filesystem>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "CliFixture.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"
#include "data/RecordJournal.h"

namespace {

// Kills the process (no clean-up of any kind) before the n-th call of one
// kind made on the data file.
class CutBefore : public FileSystem {
public:
    enum class Call { PWrite, FTruncate, Sync };
    CutBefore(std::string dataPath, Call call, int nth) : data_(std::move(dataPath)), call_(call), nth_(nth) {}
    int Open(const char* path, int flags, mode_t mode) override {
        const int fd = FileSystem::Open(path, flags, mode);
        if (fd >= 0 && path == data_) dataFds_.push_back(fd);
        return fd;
    }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override {
        if (call_ == Call::PWrite) Count(fd);
        return FileSystem::PWrite(fd, b, s, o);
    }
    int FTruncate(int fd, off_t l) override {
        if (call_ == Call::FTruncate) Count(fd);
        return FileSystem::FTruncate(fd, l);
    }
    int Sync(int fd) override {
        if (call_ == Call::Sync) Count(fd);
        return FileSystem::Sync(fd);
    }

private:
    void Count(int fd) {
        if (std::find(dataFds_.begin(), dataFds_.end(), fd) != dataFds_.end() && ++seen_ == nth_) raise(SIGKILL);
    }
    std::string data_;
    Call call_;
    int nth_;
    int seen_ = 0;
    std::vector<int> dataFds_;
};

class SharedDataFileTest : public CliFixture {
protected:
    SharedDataFileTest() : home_(std::getenv("HOME")), state_(std::getenv("XDG_STATE_HOME")) {
        previousSink_ = SetJournalNoticeSink([this](const std::string& text) { notices_.push_back(text); });
        for (const char* account : {"ana", "beto"}) {
            std::filesystem::create_directories(Path(std::string("home-") + account + "/.local/state"));
        }
        BecomeAccount("beto");
    }
    ~SharedDataFileTest() override {
        SetJournalNoticeSink(std::move(previousSink_));
        for (const auto& [name, value] : {std::pair{"HOME", home_}, {"XDG_STATE_HOME", state_}})
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

    void BecomeAccount(const std::string& account) {
        setenv("HOME", Path("home-" + account).c_str(), 1);
        setenv("XDG_STATE_HOME", Path("home-" + account + "/.local/state").c_str(), 1);
    }

    // Runs `change` as account "ana" in a child process killed before the
    // chosen call; true when it was killed there.
    bool CutShortAsAna(const std::string& data, CutBefore::Call call, int nth, const std::function<void()>& change) {
        const pid_t child = fork();
        if (child == 0) {
            BecomeAccount("ana");
            CutBefore cut(data, call, nth);
            ScopedFileSystem scope(cut);
            change();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::vector<TEmpleado> Employees(int from, int count) {
        std::vector<TEmpleado> all;
        for (int i = from; i < from + count; ++i) all.push_back(PayrollEmployee(i));
        return all;
    }
    static std::string BytesOf(const std::vector<TEmpleado>& records) {
        return std::string(reinterpret_cast<const char*>(records.data()), records.size() * RecordSize);
    }
    // The data file's bytes as account "beto" finds them on opening it.
    std::string OpenedByBeto(const std::string& data) {
        BecomeAccount("beto");
        TRecordFile file;
        file.Bind(data);
        file.Reopen();
        file.Close();
        return ReadBytes(data);
    }
    // A CSV of `records`, as exportar writes it.
    std::string CsvOf(const std::string& name, const std::vector<TEmpleado>& records) {
        const std::string source = WriteData(name + ".orv", records);
        const Run run = Command({"exportar", source, Path(name + ".csv")});
        EXPECT_EQ(run.status, 0) << run.err;
        std::filesystem::remove(source);
        return Path(name + ".csv");
    }
    // Files anywhere under the test's folder, but the data file and the
    // window's scratch files, that hold `employee`'s identity card.
    std::vector<std::string> FilesHolding(const TEmpleado& employee, const std::string& data) {
        const std::string needle(employee.Cedula.Text());
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(""))) {
            if (!entry.is_regular_file() || entry.path() == data) continue;
            const std::string name = entry.path().filename().string();
            if (name == "Auxiliar.dat" || name.ends_with(".csv")) continue;
            if (ReadBytes(entry.path().string()).find(needle) != std::string::npos) found.push_back(name);
        }
        return found;
    }

    // The environment as the test found it.
    struct Saved : std::optional<std::string> {
        Saved(const char* value) {
            if (value) emplace(value);
        }
    };
    Saved home_, state_;
    std::vector<std::string> notices_;
    JournalNoticeSink previousSink_;
};

void DeleteFirst(const std::string& data) {
    TRecordFile archivo, auxiliar;
    archivo.Bind(data);
    auxiliar.Bind(std::string(std::getenv("HOME")) + "/Auxiliar.dat");
    auxiliar.CreateAnew();
    archivo.Reopen();
    TEmpleado last;
    archivo.RemoveRecordThrough(0, auxiliar, last);
}

void Modify(const std::string& data, std::int64_t record, const TEmpleado& employee) {
    TRecordFile archivo;
    archivo.Bind(data);
    archivo.Reopen();
    archivo.Seek(record);
    archivo.WriteDurably({employee});
    archivo.Close();
}

// 1. Another account opens the file after a crash: no deletion or import
//    half done, no employee twice.
TEST_F(SharedDataFileTest, AnotherAccountNeverSeesAnInterruptedChangeHalfDone) {
    const auto three = Employees(0, 3000);
    const std::string data = WriteData("nomina.orv", three);
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::FTruncate, 1, [&] { DeleteFirst(data); }));
    EXPECT_EQ(OpenedByBeto(data), BytesOf(three)) << "the deletion is undone, not left with the last employee twice";

    const std::string csv = CsvOf("tres-mil", Employees(5000, 3000));
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::PWrite, 2, [&] {
        std::ostringstream out, err;
        RunCommandLine({"importar", data, csv}, out, err);
    }));
    EXPECT_GT(ReadBytes(data).size(), BytesOf(three).size()) << "the cut left rows in the file";
    EXPECT_EQ(OpenedByBeto(data), BytesOf(three)) << "none of the cut-off import's rows";
    EXPECT_TRUE(notices_.empty());
}

// 2. An interrupted change never undoes, or overwrites, a later confirmed one.
TEST_F(SharedDataFileTest, AnInterruptedChangeNeverUndoesAnotherAccountsConfirmedChange) {
    const auto base = Employees(0, 5);
    const std::string data = WriteData("nomina.orv", base);
    const std::string anasRow = CsvOf("ana", Employees(100, 1));
    const std::string betosRow = CsvOf("beto", Employees(200, 1));
    // Ana's row is written, not yet synced.
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::Sync, 1, [&] {
        std::ostringstream out, err;
        RunCommandLine({"importar", data, anasRow}, out, err);
    }));
    BecomeAccount("beto");
    const Run beto = Command({"importar", data, betosRow});
    ASSERT_EQ(beto.status, 0) << beto.err;
    auto expected = base;
    expected.push_back(PayrollEmployee(200));
    EXPECT_EQ(ReadBytes(data), BytesOf(expected));
    BecomeAccount("ana");
    EXPECT_EQ(Command({"exportar", data, Path("salida.csv")}).status, 0);
    EXPECT_EQ(OpenedByBeto(data), BytesOf(expected)) << "Beto's employee stays";

    // The same for a modification: Ana's, cut off, then Beto's, confirmed.
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::Sync, 1, [&] { Modify(data, 2, PayrollEmployee(300)); }));
    BecomeAccount("beto");
    Modify(data, 2, PayrollEmployee(400));
    expected[2] = PayrollEmployee(400);
    BecomeAccount("ana");
    EXPECT_EQ(OpenedByBeto(data), BytesOf(expected));
}

// 3. An entry is never applied to another file that took the data file's
//    name (or its inode): it is set aside once, and the user is told.
TEST_F(SharedDataFileTest, AnEntryIsNeverAppliedToAnotherFileUnderTheName) {
    const std::string data = WriteData("nomina.orv", Employees(0, 6));
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::FTruncate, 1, [&] { DeleteFirst(data); }));
    std::filesystem::remove(data);
    const auto other = Employees(900, 6);  // another company's file, copied in
    WriteData("nomina.orv", other);
    EXPECT_EQ(OpenedByBeto(data), BytesOf(other));
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find(data), std::string::npos) << notices_[0];
    EXPECT_EQ(OpenedByBeto(data), BytesOf(other));
    EXPECT_EQ(notices_.size(), 1u) << "told once";
}

// 4. The same disk under another device number (a USB stick mounted again):
//    the entry is found by the file's name, not by its device and inode.
class OtherDevice : public FileSystem {
public:
    int FStat(int fd, struct stat* info) override {
        const int result = FileSystem::FStat(fd, info);
        info->st_dev += 17;
        info->st_ino += 5;
        return result;
    }
    int Stat(const char* path, struct stat* info) override {
        const int result = FileSystem::Stat(path, info);
        info->st_dev += 17;
        info->st_ino += 5;
        return result;
    }
};

TEST_F(SharedDataFileTest, AnotherDeviceNumberStillFindsTheInterruptedChange) {
    const auto base = Employees(0, 3000);
    const std::string data = WriteData("nomina.orv", base);
    const std::string csv = CsvOf("tres-mil", Employees(5000, 3000));
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::PWrite, 2, [&] {
        std::ostringstream out, err;
        RunCommandLine({"importar", data, csv}, out, err);
    }));
    OtherDevice remounted;
    ScopedFileSystem scope(remounted);
    BecomeAccount("ana");
    EXPECT_EQ(OpenedByBeto(data), BytesOf(base));
}

// The same, for real: an ext4 image loop-mounted, the change cut off, the
// image unmounted and mounted again on another loop device, as a USB stick
// gets another device number after a reboot. Needs root and loop devices.
std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        if (pclose(pipe) != 0) return {};
    }
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

TEST_F(SharedDataFileTest, ADiskMountedAgainOnAnotherLoopDeviceStillFindsTheChange) {
    const std::string image = Path("memoria.img"), first = Path("montada-1"), second = Path("montada-2");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const std::string deviceA = Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F '" + image +
                                      "' && losetup --find --show '" + image + "'");
    if (deviceA.empty() || Shell("mount '" + deviceA + "' '" + first + "' && echo ok") != "ok") {
        if (!deviceA.empty()) Shell("losetup -d '" + deviceA + "'");
        GTEST_SKIP() << "this machine cannot loop-mount a disk image (needs root and loop devices); "
                        "the device-number change is covered on the file-system seam instead";
    }
    const auto base = Employees(0, 3000);
    const std::string data = first + "/nomina.orv";
    WriteBytes(data, BytesOf(base));
    const std::string csv = CsvOf("tres-mil", Employees(5000, 3000));
    const bool cut = CutShortAsAna(data, CutBefore::Call::PWrite, 2, [&] {
        std::ostringstream out, err;
        RunCommandLine({"importar", data, csv}, out, err);
    });
    struct stat before {};
    ::stat(data.c_str(), &before);
    Shell("umount '" + first + "'");
    // With the first device still attached, the image gets another one.
    const std::string deviceB = Shell("losetup --find --show '" + image + "'");
    Shell("losetup -d '" + deviceA + "'");
    ASSERT_FALSE(deviceB.empty());
    ASSERT_EQ(Shell("mount '" + deviceB + "' '" + second + "' && echo ok"), "ok");
    const std::string moved = second + "/nomina.orv";
    struct stat after {};
    ::stat(moved.c_str(), &after);
    const std::string found = OpenedByBeto(moved);
    Shell("umount '" + second + "'");
    Shell("losetup -d '" + deviceB + "'");
    ASSERT_TRUE(cut);
    EXPECT_NE(before.st_dev, after.st_dev) << deviceA << " and " << deviceB;
    EXPECT_EQ(found, BytesOf(base)) << "the half import is undone";
}

// 7. A reader who may not write finds an interrupted change: it is refused,
//    saying why, rather than exporting a file in the middle of a change.
class MayOnlyRead : public FileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_ACCMODE) != O_RDONLY && std::string(path).find("/home-") == std::string::npos) {
            errno = EACCES;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }
};

TEST_F(SharedDataFileTest, AReaderWhoMayNotWriteIsToldWhyAnInterruptedChangeStopsIt) {
    const auto base = Employees(0, 5);
    const std::string data = WriteData("nomina.orv", base);
    const std::string row = CsvOf("fila", Employees(100, 1));
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::Sync, 1, [&] {
        std::ostringstream out, err;
        RunCommandLine({"importar", data, row}, out, err);
    }));
    Run run;
    {
        MayOnlyRead readOnly;
        ScopedFileSystem scope(readOnly);
        BecomeAccount("beto");
        run = Command({"exportar", data, Path("salida.csv")});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("empleados: " + data + ": File access denied. Quedó un cambio interrumpido", 0), 0u)
        << run.err;
    EXPECT_FALSE(Exists(Path("salida.csv")));
    EXPECT_EQ(OpenedByBeto(data), BytesOf(base)) << "whoever may write settles it";
}

// 5. No lock-out: a deletion cut off, then its data file removed, stops
//    neither the program's start nor a deletion from another file.
TEST_F(SharedDataFileTest, ARemovedDataFileLocksNothingOut) {
    const std::string data = WriteData("nomina.orv", Employees(0, 4));
    const std::string other = WriteData("otra.orv", Employees(10, 4));
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::FTruncate, 1, [&] { DeleteFirst(data); }));
    std::filesystem::remove(data);
    BecomeAccount("ana");
    TRecordFile auxiliar;  // as the program's start does
    auxiliar.Bind(Path("home-ana/Auxiliar.dat"));
    EXPECT_NO_THROW(auxiliar.CreateAnew());
    auxiliar.Close();
    EXPECT_NO_THROW(DeleteFirst(other));
    EXPECT_EQ(ReadData(other).size(), 3u);
}

// 6. A finished change leaves no copy of pay data behind, beside the data
//    file or in any account's folders.
TEST_F(SharedDataFileTest, FinishedChangesLeaveNoPayDataBehind) {
    const std::string data = WriteData("nomina.orv", Employees(0, 5));
    BecomeAccount("ana");
    Modify(data, 1, PayrollEmployee(77));  // the old employee 1 is overwritten
    DeleteFirst(data);                     // employee 0 goes
    EXPECT_TRUE(FilesHolding(PayrollEmployee(1), data).empty());
    EXPECT_TRUE(FilesHolding(PayrollEmployee(0), data).empty());
    // And an interrupted one, once settled by another account.
    ASSERT_TRUE(CutShortAsAna(data, CutBefore::Call::Sync, 1, [&] { Modify(data, 0, PayrollEmployee(88)); }));
    OpenedByBeto(data);
    EXPECT_TRUE(FilesHolding(PayrollEmployee(88), data).empty());
}

// 7. Two real accounts in one group, sharing one folder: each leaves an
//    import cut short in turn, and the other settles it. Nobody is refused,
//    and nobody sees a row the interrupted import never confirmed.
class TwoAccountsInOneGroup : public SharedDataFileTest {
protected:
    static constexpr const char* Group = "empleados-prueba";
    static constexpr const char* Accounts[2] = {"empleados-ana", "empleados-beto"};

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "making two accounts needs root; this run is not";
        if (std::system("command -v useradd >/dev/null && command -v groupadd >/dev/null") != 0)
            GTEST_SKIP() << "useradd and groupadd are not installed";
        RemoveAccounts();
        ASSERT_EQ(std::system((std::string("groupadd ") + Group).c_str()), 0);
        for (const char* account : Accounts)
            ASSERT_EQ(
                std::system((std::string("useradd -M -N -g ") + Group + " -s /usr/sbin/nologin " + account).c_str()),
                0);
        made_ = true;
        // The test's folder is reachable by them; the office's folder is the group's.
        ASSERT_EQ(::chmod(Path("").c_str(), 0711), 0);
        office_ = Path("oficina");
        std::filesystem::create_directory(office_);
        ASSERT_EQ(::chown(office_.c_str(), 0, getgrnam(Group)->gr_gid), 0);
        ASSERT_EQ(::chmod(office_.c_str(), 02770), 0);
    }
    void TearDown() override {
        if (made_) RemoveAccounts();
    }
    static void RemoveAccounts() {
        for (const char* account : Accounts) std::system((std::string("userdel ") + account + " 2>/dev/null").c_str());
        std::system((std::string("groupdel ") + Group + " 2>/dev/null").c_str());
    }

    // Runs `work` in a child process as `account`, with a home of its own;
    // killed before the chosen call when `cut` is set. Returns its status.
    int As(const char* account, const std::function<int()>& work, std::optional<CutBefore> cut = std::nullopt) {
        const struct passwd* found = getpwnam(account);
        const uid_t uid = found->pw_uid;
        const gid_t gid = found->pw_gid;
        const std::string home = Path(std::string("home-") + account);
        std::filesystem::create_directories(home + "/.local/state");
        std::filesystem::permissions(home, std::filesystem::perms::all);
        std::filesystem::permissions(home + "/.local/state", std::filesystem::perms::all);
        const pid_t child = fork();
        if (child == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
            if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(99);
            ::umask(007);  // an office's folder: the group may write what each makes
            if (cut) {
                ScopedFileSystem scope(*cut);
                _exit(work());
            }
            _exit(work());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    static int Import(const std::string& data, const std::string& csv) {
        std::ostringstream out, err;
        return RunCommandLine({"importar", data, csv}, out, err);
    }
    // The file as `account` finds it: the records its open leaves, counted
    // as the window counts them ("TOTAL  REGISTROS :").
    std::optional<std::string> OpenedAs(const char* account, const std::string& data) {
        const std::string copy = office_ + "/visto-por-" + account;
        const int status = As(account, [&] {
            try {
                TRecordFile file;
                file.Bind(data);
                file.Reopen();
                const std::int64_t count = file.RecordCount();
                std::string bytes(static_cast<std::size_t>(count) * RecordSize, '\0');
                for (std::int64_t i = 0; i < count; ++i) {
                    TEmpleado record;
                    file.ReadRecord(record);
                    std::memcpy(bytes.data() + i * RecordSize, &record, RecordSize);
                }
                file.Close();
                std::FILE* out = std::fopen(copy.c_str(), "wb");
                std::fwrite(bytes.data(), 1, bytes.size(), out);
                std::fclose(out);
                return 0;
            } catch (const EInOutError& e) {
                return e.ErrorCode == 32 ? 32 : 1;
            }
        });
        if (status != 0) return std::nullopt;
        return ReadBytes(copy);
    }

    std::string office_;
    bool made_ = false;
};

TEST_F(TwoAccountsInOneGroup, EachSettlesTheOthersInterruptedImport) {
    const auto base = Employees(0, 5);
    const std::string data = office_ + "/nomina.orv";
    const std::string csv = CsvOf("filas", Employees(300, 1200));
    ASSERT_EQ(::chmod(csv.c_str(), 0644), 0);
    // Ana makes the file: hers, the group's to write.
    const std::string baseCsv = CsvOf("base", base);
    ASSERT_EQ(::chmod(baseCsv.c_str(), 0644), 0);
    ASSERT_EQ(As(Accounts[0], [&] { return Import(data, baseCsv); }), 0);
    ASSERT_EQ(ReadBytes(data), BytesOf(base));
    for (int round = 0; round < 2; ++round) {
        const char* cutShort = Accounts[round];
        const char* other = Accounts[1 - round];
        for (auto [call, nth] : {std::pair{CutBefore::Call::PWrite, 2}, {CutBefore::Call::Sync, 1}}) {
            const std::string what = std::string(cutShort) + "'s import cut, " + other + " opens";
            ASSERT_EQ(As(
                          cutShort, [&] { return Import(data, csv); }, CutBefore(data, call, nth)),
                      128 + SIGKILL)
                << what;
            ASSERT_GT(ReadBytes(data).size(), BytesOf(base).size()) << what << ": the cut left rows in the file";
            const auto seen = OpenedAs(other, data);
            ASSERT_TRUE(seen) << what << ": refused";
            EXPECT_EQ(*seen, BytesOf(base)) << what << ": it saw rows never confirmed";
            EXPECT_EQ(ReadBytes(data), BytesOf(base)) << what;
            EXPECT_FALSE(Exists(office_ + "/.nomina.orv.diario")) << what;
            // And the one cut short is not locked out afterwards.
            EXPECT_TRUE(OpenedAs(cutShort, data)) << what;
        }
    }
}

}  // namespace

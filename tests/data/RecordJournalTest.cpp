// The journal on its own: what the next open of a file does with an entry
// left by a change that never finished, and with entries it must not apply.
// A change "cut short" here is one whose entry was armed and never finished
// or undone, with the data file left as a crash or a power cut can leave it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <csignal>
#include <cstddef>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "data/FileSystem.h"
#include "data/RecordFile.h"
#include "data/RecordJournal.h"
#include "RecordFileTestSupport.h"
#include "support/Employees.h"

namespace {

class RecordJournalTest : public ::testing::Test {
protected:
    RecordJournalTest() {
        previousState_ = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (Root() + "/state").c_str(), 1);
        path_ = Root() + "/datos.orv";
        previousSink_ = SetJournalNoticeSink([this](const std::string& text) { notices_.push_back(text); });
    }
    ~RecordJournalTest() override {
        SetJournalNoticeSink(std::move(previousSink_));
        if (previousState_.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    std::string Root() const { return folder_.path().toStdString(); }
    std::string JournalOf(const std::string& name) const { return Root() + "/." + name + ".diario"; }

    static std::string Bytes(const std::vector<std::string>& names) {
        std::string bytes;
        for (const auto& name : names) {
            const TEmpleado e = Record(name);
            bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        return bytes;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    // Names in the folder that start with `prefix`.
    std::vector<std::string> NamesStartingWith(const char* prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root()))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().string());
        return names;
    }
    // Opens and closes `name` for changing: what the next use of the file does first.
    int OpenAndClose(const std::string& name) {
        TRecordFile file;
        file.Bind(name);
        return CodeOf([&] {
            file.Reopen();
            file.Close();
        });
    }
    // A change of the file at `path_` cut short: its entry armed (and so on
    // the disk) and never finished, and the file then left holding `left`.
    void CutShort(const PendingChange& change, const std::string& left, int copyTo = -1) {
        const int fd = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        PendingChange c = change;
        c.copyMovedTo = copyTo;
        { ChangeJournal journal = ChangeJournal::Arm(fd, path_, c); }  // dropped: the entry stays, as after a crash
        ::close(fd);
        Write(path_, left);
    }
    // An add of `name` to the three-record file.
    PendingChange Add(const std::string& name) {
        added_ = Bytes({name});
        PendingChange c;
        c.kind = PendingChange::Kind::Write;
        c.oldSize = 3 * 318;
        c.offset = 3 * 318;
        c.end = 4 * 318;
        c.after = added_.data();
        c.afterLength = added_.size();
        return c;
    }
    // The modification of record `record` of the three-record file into `name`.
    PendingChange Modify(int record, const std::string& name) {
        added_ = Bytes({name});
        PendingChange c = Add(name);
        c.offset = record * 318;
        c.end = c.offset + 318;
        return c;
    }
    static PendingChange Removal(int record, int count) {
        PendingChange c;
        c.kind = PendingChange::Kind::Removal;
        c.oldSize = count * 318;
        c.offset = record * 318;
        return c;
    }

    QTemporaryDir folder_;
    std::string previousState_;
    std::string path_;
    std::string added_;
    std::vector<std::string> notices_;
    JournalNoticeSink previousSink_;
};

const std::vector<std::string> Three = {"Ana", "Luis", "Eva"};

// J2, J5: undone by the next open, under the file's name or a symbolic link
// to it, and never again once done.
TEST_F(RecordJournalTest, AnInterruptedWriteIsUndoneByTheNextOpenAndNeverAgain) {
    const std::string link = Root() + "/enlace.orv";
    ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
    for (const std::string& opened : {path_, link}) {
        Write(path_, Bytes(Three));
        CutShort(Add("Nueva"), Bytes({"Ana", "Luis", "Eva", "Nueva"}).substr(0, 3 * 318 + 200));  // torn
        ASSERT_TRUE(Exists(JournalOf("datos.orv")));
        EXPECT_EQ(OpenAndClose(opened), 0) << opened;
        EXPECT_EQ(Read(path_), Bytes(Three)) << opened;
        EXPECT_FALSE(Exists(JournalOf("datos.orv"))) << opened << ": a finished entry leaves nothing behind";
        // A later change is never undone by it.
        Write(path_, Bytes({"Ana", "Luis", "Eva", "Otra"}));
        EXPECT_EQ(OpenAndClose(opened), 0) << opened;
        EXPECT_EQ(Read(path_), Bytes({"Ana", "Luis", "Eva", "Otra"})) << opened;
        EXPECT_TRUE(notices_.empty()) << opened;
    }
}

// The decision table: whole entries are applied only to a file whose bytes
// this change can have left; anything else is set aside once, with a notice.
TEST_F(RecordJournalTest, AnEntryIsAppliedOnlyWhenTheFileProvesItBelongsToIt) {
    const std::string before = Bytes(Three);
    const std::string added = Bytes({"Ana", "Luis", "Eva", "Nueva"});
    const std::string modified = Bytes({"Ana", "Otro", "Eva"});
    enum Verdict { Applied, Removed, SetAside };
    struct Case {
        const char* what;
        bool modify;  // else an add
        std::function<std::string()> left;
        std::function<void()> spoilEntry;
        std::string expected;
        Verdict verdict;
    };
    const std::string journal = JournalOf("datos.orv");
    auto flipByte = [&] {
        std::fstream j(journal, std::ios::in | std::ios::out | std::ios::binary);
        j.seekp(40);
        const char c = static_cast<char>(j.peek());
        j.put(static_cast<char>(c ^ 0x55));
    };
    const Case cases[] = {
        {"the add landed whole", false, [&] { return added; }, {}, before, Applied},
        {"the add never landed", false, [&] { return before; }, {}, before, Applied},
        {"the add grew the file with none of its bytes",
         false,
         [&] { return before + std::string(318, '\0'); },
         {},
         before,
         Applied},
        {"the modification landed", true, [&] { return modified; }, {}, before, Applied},
        {"the modification torn at a sector",
         true,
         [&] { return modified.substr(0, 512) + before.substr(512); },
         {},
         before,
         Applied},
        {"a byte of the entry changed (torn journal)", false, [&] { return added; }, flipByte, added, Removed},
        {"the entry cut short", false, [&] { return added; }, [&] { ASSERT_EQ(::truncate(journal.c_str(), 20), 0); },
         added, Removed},
        {"the file grew past what the change could have made",
         false,
         [&] { return added + Bytes({"Otra"}); },
         {},
         added + Bytes({"Otra"}),
         SetAside},
        {"the file shrank below what it was", false, [&] { return Bytes({"Ana"}); }, {}, Bytes({"Ana"}), SetAside},
        {"another employee was added in its place by someone who could not see the entry",
         false,
         [&] { return before + Bytes({"Ajena"}); },
         {},
         before + Bytes({"Ajena"}),
         SetAside},
        {"the record was changed again to something else",
         true,
         [&] {
             return Bytes({"Ana", "Tercero", "Eva"});
         },
         {},
         Bytes({"Ana", "Tercero", "Eva"}),
         SetAside},
        {"another company's file copied in under the name",
         false,
         [&] {
             return Bytes({"Zeta", "Yuri", "Xavi", "Nueva"});
         },
         {},
         Bytes({"Zeta", "Yuri", "Xavi", "Nueva"}),
         SetAside},
    };
    for (const Case& c : cases) {
        for (const auto& aside : NamesStartingWith(".datos.orv.diario.apartado")) std::filesystem::remove(aside);
        notices_.clear();
        Write(path_, before);
        CutShort(c.modify ? Modify(1, "Otro") : Add("Nueva"), c.left());
        if (c.spoilEntry) c.spoilEntry();
        EXPECT_EQ(OpenAndClose(path_), 0) << c.what;
        EXPECT_TRUE(Read(path_) == c.expected) << c.what << ": " << Read(path_).size() << " bytes";
        EXPECT_FALSE(Exists(journal)) << c.what << ": the entry is never found again";
        const auto aside = NamesStartingWith(".datos.orv.diario.apartado");
        EXPECT_EQ(aside.size(), c.verdict == SetAside ? 1u : 0u) << c.what;
        ASSERT_EQ(notices_.size(), c.verdict == SetAside ? 1u : 0u) << c.what;
        if (c.verdict == SetAside) {
            EXPECT_NE(notices_[0].find(path_), std::string::npos) << notices_[0];
            EXPECT_NE(notices_[0].find(aside[0]), std::string::npos) << notices_[0];
            // Told once: the next open finds nothing.
            EXPECT_EQ(OpenAndClose(path_), 0) << c.what;
            EXPECT_EQ(notices_.size(), 1u) << c.what;
        }
    }
}

// A field change (the next month's hours and advances back to zero) keeps
// the field of each record and a checksum of the rest: it is undone where
// every other byte of its records is as it was and each field holds its old
// bytes, the value or the value torn at a sector, and set aside anywhere else.
TEST_F(RecordJournalTest, AFieldChangeIsUndoneOnlyWhereTheRestOfItsRecordsIsAsItWas) {
    constexpr std::size_t From = offsetof(TEmpleado, HorasComunes);
    constexpr std::size_t To = offsetof(TEmpleado, AdelantosPedidos) + sizeof(Real48);
    const char zero[To - From] = {};
    auto bytesOf = [](const std::vector<TEmpleado>& records) {
        return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TEmpleado));
    };
    auto reset = [](std::vector<TEmpleado> records) {
        for (TEmpleado& e : records) e.HorasComunes = e.HorasExtras = e.AdelantosPedidos = Real48{};
        return records;
    };
    const std::vector<TEmpleado> paid = {PaidEmployee("Ana", 160, 100, 10, 150, 500),
                                         PaidEmployee("Luis", 120, 90, 0, 0, 0),
                                         PaidEmployee("Eva", 80, 110, 4, 160, 1200)};
    const std::string before = bytesOf(paid);
    const std::string after = bytesOf(reset(paid));
    std::vector<TEmpleado> renamed = reset(paid);
    renamed[2].Nombre.Store("Otra");
    std::vector<TEmpleado> strange = paid;
    strange[1].HorasComunes = PaidEmployee("", 7, 0, 0, 0, 0).HorasComunes;
    const std::vector<TEmpleado> otherCompany =
        reset({PaidEmployee("Zeta", 1, 2, 3, 4, 5), PaidEmployee("Yuri", 1, 2, 3, 4, 5),
               PaidEmployee("Xavi", 1, 2, 3, 4, 5)});
    PendingChange change;
    change.kind = PendingChange::Kind::Fields;
    change.oldSize = static_cast<std::int64_t>(before.size());
    change.offset = 0;
    change.end = change.oldSize;
    change.fieldFrom = From;
    change.fieldTo = To;
    change.after = zero;
    change.afterLength = sizeof zero;
    struct Case {
        const char* what;
        std::string left;
        bool undone;
    };
    const Case cases[] = {
        {"the value landed in every record", after, true},
        {"the value never landed", before, true},
        {"the value landed in the first sector only", after.substr(0, 512) + before.substr(512), true},
        {"another byte of a record changed as well", bytesOf(renamed), false},
        {"a field holds neither its old bytes nor the value", bytesOf(strange), false},
        {"another company's file, its fields at the value", bytesOf(otherCompany), false},
        {"the file grew", after + Bytes({"Otra"}), false},
    };
    const std::string journal = JournalOf("datos.orv");
    for (const Case& c : cases) {
        for (const auto& aside : NamesStartingWith(".datos.orv.diario.apartado")) std::filesystem::remove(aside);
        notices_.clear();
        Write(path_, before);
        CutShort(change, c.left);
        // The entry holds the fields, not the records.
        EXPECT_LT(std::filesystem::file_size(journal), 1024u) << c.what;
        EXPECT_EQ(OpenAndClose(path_), 0) << c.what;
        EXPECT_TRUE(Read(path_) == (c.undone ? before : c.left)) << c.what;
        EXPECT_FALSE(Exists(journal)) << c.what;
        EXPECT_EQ(NamesStartingWith(".datos.orv.diario.apartado").size(), c.undone ? 0u : 1u) << c.what;
        EXPECT_EQ(notices_.size(), c.undone ? 0u : 1u) << c.what;
    }
}

// A deletion cut short anywhere is undone from the journal alone: the scratch
// file plays no part (another start may have emptied it).
TEST_F(RecordJournalTest, AnInterruptedDeletionIsUndoneFromTheJournalWhateverTheScratchFileHolds) {
    const std::string four = Bytes({"Ana", "Luis", "Eva", "Sol"});
    const std::string done = Bytes({"Ana", "Eva", "Sol"});
    const std::string scratch = Root() + "/Auxiliar.dat";
    struct Case {
        const char* what;
        std::string left;
    };
    const Case cases[] = {
        {"nothing moved yet", four},
        {"moved, not yet cut", Bytes({"Ana", "Eva", "Sol", "Sol"})},
        {"half moved", Bytes({"Ana", "Eva", "Eva", "Sol"})},
        {"moved and cut", done},
        {"torn at a sector inside a record", done.substr(0, 512) + four.substr(512, 318 * 3 - 512)},
    };
    for (const Case& c : cases) {
        Write(path_, four);
        const int aux = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(aux, 0);
        CutShort(Removal(1, 4), c.left, aux);
        EXPECT_EQ(Read(scratch), Bytes({"Eva", "Sol"})) << c.what << ": the window's copy of the moved records";
        ::close(aux);
        Write(scratch, "");  // another start emptied it
        EXPECT_EQ(OpenAndClose(path_), 0) << c.what;
        EXPECT_EQ(Read(path_), four) << c.what;
        EXPECT_FALSE(Exists(JournalOf("datos.orv"))) << c.what;
        EXPECT_TRUE(notices_.empty()) << c.what;
    }
    // A deletion that is not cut short finishes, and leaves no entry.
    Write(path_, four);
    TRecordFile data, auxiliar;
    data.Bind(path_);
    auxiliar.Bind(scratch);
    data.Reopen();
    auxiliar.CreateAnew();
    TEmpleado last;
    data.RemoveRecordThrough(1, auxiliar, last);
    EXPECT_EQ(std::string(last.Nombre.Text()), "Sol");
    EXPECT_EQ(Read(path_), done);
    EXPECT_EQ(Read(scratch), Bytes({"Eva", "Sol"}));
    EXPECT_FALSE(Exists(JournalOf("datos.orv")));
}

// The entry carries the data file's mode: no one who may not read the data
// file may read what the change overwrote. The scratch file too.
TEST_F(RecordJournalTest, TheEntryAndTheScratchFileTakeTheDataFilesMode) {
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660)}) {
        Write(path_, Bytes({"Ana", "Luis", "Eva", "Sol"}));
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        const int fd = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        {
            ChangeJournal journal = ChangeJournal::Arm(fd, path_, Removal(1, 4));
            struct stat info {};
            ASSERT_EQ(::stat(JournalOf("datos.orv").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, mode);
            journal.Finish();
        }
        ::close(fd);
        const std::string scratch = Root() + "/Auxiliar.dat";
        ::unlink(scratch.c_str());
        TRecordFile data, auxiliar;
        data.Bind(path_);
        auxiliar.Bind(scratch);
        ::umask(022);
        auxiliar.CreateAnew();
        data.Reopen();
        TEmpleado last;
        data.RemoveRecordThrough(0, auxiliar, last);
        struct stat info {};
        ASSERT_EQ(::stat(scratch.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode) << "the scratch file holds the same pay data";
    }
}

// Where the data file's folder cannot take the entry, it goes to the
// account's state folder; an entry there whose data file is gone is set
// aside at the next start, never applied to a file that comes later.
class BesideRefused : public FileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && std::string(path).find("/.") != std::string::npos &&
            std::string(path).find("/state/") == std::string::npos) {
            errno = EACCES;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }
};

TEST_F(RecordJournalTest, AReadOnlyFolderKeepsTheEntryInTheStateFolderAndAnOrphanIsRetired) {
    BesideRefused readOnly;
    ScopedFileSystem scope(readOnly);
    Write(path_, Bytes(Three));
    CutShort(Add("Nueva"), Bytes({"Ana", "Luis", "Eva", "Nueva"}));
    EXPECT_FALSE(Exists(JournalOf("datos.orv")));
    EXPECT_EQ(OpenAndClose(path_), 0);
    EXPECT_EQ(Read(path_), Bytes(Three));

    CutShort(Add("Nueva"), Bytes({"Ana", "Luis", "Eva", "Nueva"}));
    ASSERT_EQ(::unlink(path_.c_str()), 0);
    RetireOrphanedEntries();
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("ya no existe"), std::string::npos) << notices_[0];
    // Nothing is left to apply to a file that takes the name (or the inode).
    Write(path_, Bytes({"Zeta"}));
    EXPECT_EQ(OpenAndClose(path_), 0);
    EXPECT_EQ(Read(path_), Bytes({"Zeta"}));
    EXPECT_EQ(notices_.size(), 1u);
}

// A power cut in the middle of a recovery, as a crash of the program there:
// after `survive` changing calls the next one lands in part (a write keeps
// its first `keep` bytes) and every call after it fails, as on a disk that
// has gone away.
class CutDuringRecovery : public FileSystem {
public:
    CutDuringRecovery(long survive, std::size_t keep) : survive_(survive), keep_(keep) {}
    bool Cut() const { return cut_; }

    ssize_t PRead(int fd, void* b, size_t n, off_t o) override {
        return cut_ ? Dead() : FileSystem::PRead(fd, b, n, o);
    }
    ssize_t PWrite(int fd, const void* b, size_t n, off_t o) override {
        if (Here()) {
            FileSystem::PWrite(fd, b, std::min(n, keep_), o);
            return Dead();
        }
        return cut_ ? Dead() : FileSystem::PWrite(fd, b, n, o);
    }
    int FTruncate(int fd, off_t l) override { return Here() || cut_ ? Dead() : FileSystem::FTruncate(fd, l); }
    int Sync(int fd) override { return Here() || cut_ ? Dead() : FileSystem::Sync(fd); }
    int SyncFolder(const char* p) override { return Here() || cut_ ? Dead() : FileSystem::SyncFolder(p); }
    int Rename(const char* a, const char* b) override { return Here() || cut_ ? Dead() : FileSystem::Rename(a, b); }
    int Unlink(const char* p) override { return Here() || cut_ ? Dead() : FileSystem::Unlink(p); }

private:
    bool Here() {
        if (cut_ || changes_++ != survive_) return false;
        cut_ = true;
        return true;
    }
    static int Dead() {
        errno = EIO;
        return -1;
    }
    long survive_;
    std::size_t keep_;
    long changes_ = 0;
    bool cut_ = false;
};

// J9: a recovery cut at any of its own steps, a write torn anywhere
// included, is finished by the next open, never judged anew by the bytes it
// left half put back.
TEST_F(RecordJournalTest, ARecoveryCutAtAnyOfItsStepsIsFinishedByTheNextOpen) {
    // Enough records for the recovery to write in more than one piece.
    std::vector<std::string> names;
    for (int i = 0; i < 3400; ++i) names.push_back("Empleado " + std::to_string(i));
    const std::string before = Bytes(names);
    std::vector<std::string> moved = names;
    moved.erase(moved.begin() + 1);
    const std::string halfMoved = Bytes(moved) + before.substr(before.size() - 318);  // moved, not yet cut
    struct Case {
        const char* what;
        PendingChange change;
        std::string left;
    };
    PendingChange modify;
    const std::string changed = Bytes({"Cambiado"});
    modify.kind = PendingChange::Kind::Write;
    modify.oldSize = static_cast<std::int64_t>(before.size());
    modify.offset = 318;
    modify.end = 2 * 318;
    modify.after = changed.data();
    modify.afterLength = changed.size();
    // The next month's reset: the hours and advances of every record take
    // one value; cut when all had landed, and when half had.
    const std::string value(18, '\x5a');
    PendingChange fields;
    fields.kind = PendingChange::Kind::Fields;
    fields.oldSize = static_cast<std::int64_t>(before.size());
    fields.offset = 0;
    fields.end = fields.oldSize;
    fields.fieldFrom = 288;
    fields.fieldTo = 306;
    fields.after = value.data();
    fields.afterLength = value.size();
    std::string allSet = before, halfSet = before;
    for (std::size_t record = 0; record < names.size(); ++record) {
        allSet.replace(record * 318 + 288, 18, value);
        if (record < names.size() / 2) halfSet.replace(record * 318 + 288, 18, value);
    }
    const Case cases[] = {
        {"a field change that landed", fields, allSet},
        {"a field change cut half-way", fields, halfSet},
        {"a deletion cut after its records moved", Removal(1, static_cast<int>(names.size())), halfMoved},
        {"a deletion cut after the file was cut", Removal(1, static_cast<int>(names.size())), Bytes(moved)},
        {"a modification that landed", modify, before.substr(0, 318) + changed + before.substr(2 * 318)},
    };
    for (const Case& c : cases) {
        for (std::size_t keep : {std::size_t(0), std::size_t(512), std::size_t(1024), std::size_t(700000)}) {
            for (long survive = 0;; ++survive) {
                const std::string what = std::string(c.what) + ", recovery cut after " + std::to_string(survive) +
                                         " steps, keeping " + std::to_string(keep) + " bytes";
                Write(path_, before);
                CutShort(c.change, c.left);
                bool cut = false;
                {
                    CutDuringRecovery power(survive, keep);
                    ScopedFileSystem scope(power);
                    OpenAndClose(path_);
                    cut = power.Cut();
                }
                EXPECT_EQ(OpenAndClose(path_), 0) << what;
                EXPECT_TRUE(Read(path_) == before) << what << ": " << Read(path_).size() << " bytes";
                EXPECT_TRUE(NamesStartingWith(".datos.orv.diario").empty()) << what;
                EXPECT_TRUE(notices_.empty()) << what << ": " << notices_.front();
                notices_.clear();
                if (!cut) break;  // the recovery ran to its end
            }
        }
    }
}

// The clean-up of the state folder at every start runs without the data
// file's locks. Run at every call a writer makes while arming its entry
// there, it must never take that entry for a torn one and remove it.
class CleanUpDuringArm : public BesideRefused {
public:
    explicit CleanUpDuringArm(long at) : at_(at) {}
    int Open(const char* p, int f, mode_t m) override {
        return Step([&] { return BesideRefused::Open(p, f, m); });
    }
    ssize_t PWrite(int fd, const void* b, size_t n, off_t o) override {
        return Step([&] { return FileSystem::PWrite(fd, b, n, o); });
    }
    ssize_t PRead(int fd, void* b, size_t n, off_t o) override {
        return Step([&] { return FileSystem::PRead(fd, b, n, o); });
    }
    int Lock(int fd, int c, struct flock* l) override {
        return Step([&] { return FileSystem::Lock(fd, c, l); });
    }
    int FChangeMode(int fd, mode_t m) override {
        return Step([&] { return FileSystem::FChangeMode(fd, m); });
    }
    int Sync(int fd) override {
        return Step([&] { return FileSystem::Sync(fd); });
    }
    bool Ran() const { return ran_; }

private:
    template <class Call>
    auto Step(Call call) -> decltype(call()) {
        if (!inside_ && !ran_ && ++calls_ == at_) {
            inside_ = ran_ = true;
            RetireOrphanedEntries();
            inside_ = false;
        }
        return call();
    }
    long at_;
    long calls_ = 0;
    bool inside_ = false, ran_ = false;
};

TEST_F(RecordJournalTest, TheCleanUpNeverRemovesAnEntryBeingArmed) {
    const std::vector<std::string> four = {"Ana", "Luis", "Eva", "Sol"};
    for (long at = 1;; ++at) {
        Write(path_, Bytes(four));
        bool armed = false, ran = false;
        {
            CleanUpDuringArm race(at);
            ScopedFileSystem scope(race);
            const int fd = ::open(path_.c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            try {
                ChangeJournal journal = ChangeJournal::Arm(fd, path_, Removal(0, 4));
                armed = true;  // dropped: the power goes while the records move
            } catch (const EInOutError&) {}
            ::close(fd);
            ran = race.Ran();
        }
        if (armed) Write(path_, Bytes({"Luis", "Eva", "Eva", "Sol"}));  // half moved
        EXPECT_EQ(OpenAndClose(path_), 0) << "clean-up at call " << at;
        EXPECT_EQ(Read(path_), Bytes(four)) << "clean-up at call " << at << (armed ? ", armed" : ", refused");
        EXPECT_TRUE(notices_.empty()) << notices_.front();
        if (!ran) break;  // the arming made fewer calls: every one was raced
    }
}

// A network mount may answer with the size it cached a moment ago. The
// writer that holds the lock must put its records at the file's real end.
class StaleSize : public FileSystem {
public:
    StaleSize(std::string path, off_t told, bool freshToo) : path_(std::move(path)), told_(told), freshToo_(freshToo) {}
    int FStat(int fd, struct stat* info) override {
        const int result = FileSystem::FStat(fd, info);
        if (result == 0 && IsData(info)) info->st_size = told_;
        return result;
    }
    int FreshSize(int fd, off_t* size) override {
        const int result = FileSystem::FreshSize(fd, size);
        struct stat info {};
        if (result == 0 && freshToo_ && FileSystem::FStat(fd, &info) == 0 && IsData(&info)) *size = told_;
        return result;
    }

private:
    bool IsData(const struct stat* info) const {
        struct stat data {};
        return ::stat(path_.c_str(), &data) == 0 && data.st_ino == info->st_ino && data.st_dev == info->st_dev;
    }
    std::string path_;
    off_t told_;
    bool freshToo_;  // the mount cannot ask its server either
};

TEST_F(RecordJournalTest, AWriterPutsItsRecordsAtTheRealEndWhateverSizeTheMountRemembers) {
    struct Case {
        const char* what;
        std::vector<std::string> onDisk;
        int toldRecords;
        bool freshToo;
    };
    const Case cases[] = {
        {"another computer added a record a moment ago", {"Ana", "Luis", "Eva", "Otro"}, 3, false},
        {"... and the mount cannot ask its server", {"Ana", "Luis", "Eva", "Otro"}, 3, true},
        {"another computer deleted a record a moment ago", {"Ana", "Luis"}, 3, false},
        {"the first record of an empty file", {}, 0, true},
        {"another computer added the first record", {"Otro"}, 0, true},
    };
    for (const Case& c : cases) {
        Write(path_, Bytes(c.onDisk));
        StaleSize stale(path_, c.toldRecords * 318, c.freshToo);
        ScopedFileSystem scope(stale);
        TRecordFile file;
        file.Bind(path_);
        EXPECT_EQ(CodeOf([&] {
                      file.Reopen();
                      AppendRecordsDurably(file, {Record("Nueva")});
                      file.Close();
                  }),
                  0)
            << c.what;
        std::vector<std::string> expected = c.onDisk;
        expected.push_back("Nueva");
        EXPECT_TRUE(Read(path_) == Bytes(expected)) << c.what << ": " << Read(path_).size() << " bytes";
    }
}

// Where locks do not reach (a folder mounted without them), a second writer
// "gets" every lock; it must still never apply the entry of a writer that is
// at work, and say so.
class HiddenLocks : public FileSystem {
public:
    int Lock(int, int command, struct flock* lock) override {
        if (command == F_OFD_GETLK) lock->l_type = F_UNLCK;
        return 0;
    }
};

TEST_F(RecordJournalTest, AnEntryWhoseWriterIsAtWorkIsNeverAppliedEvenWithoutLocks) {
    const std::string four = Bytes({"Ana", "Luis", "Eva", "Sol"});
    Write(path_, four);
    int armed[2], release[2];
    ASSERT_EQ(::pipe(armed), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {  // another copy of the program, in the middle of a deletion
        const int fd = ::open(path_.c_str(), O_RDWR);
        ChangeJournal journal = ChangeJournal::Arm(fd, path_, Removal(0, 4));
        char byte = 1;
        (void)!::write(armed[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(armed[0], &byte, 1), 1);
    const std::string entry = JournalOf("datos.orv");
    const std::string entryBytes = Read(entry);
    {
        HiddenLocks noLocks;
        ScopedFileSystem scope(noLocks);
        EXPECT_EQ(OpenAndClose(path_), 32) << "the change of a running program is not settled";
        EXPECT_EQ(Read(entry), entryBytes) << "its entry is left as it is";
        EXPECT_EQ(Read(path_), four);
        // The writer ends without finishing (killed, as by a crash): the
        // entry is now settled, locks or none.
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        Write(path_, Bytes({"Luis", "Eva", "Eva", "Sol"}));  // it had begun to move the records
        EXPECT_EQ(OpenAndClose(path_), 0);
        EXPECT_EQ(Read(path_), four);
        EXPECT_FALSE(Exists(entry));
    }
    ::close(armed[0]);
    ::close(armed[1]);
    ::close(release[0]);
    ::close(release[1]);
    EXPECT_TRUE(notices_.empty());
}

// J4's trust rule: an entry is applied when its account could have written
// the data file itself, a member of a group that may write it included;
// any other is set aside with a notice that names whose it was. Needs the
// administrator, to give files to other accounts.
TEST_F(RecordJournalTest, AnEntryIsTrustedFromEveryAccountThatMayWriteTheFileAndNoOther) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
    // getpwnam's answer lives in one static buffer: each is copied at once.
    const struct passwd* found = ::getpwnam("daemon");
    if (!found) GTEST_SKIP() << "the account daemon is not there";
    const struct passwd daemonAccount = *found;
    found = ::getpwnam("nobody");
    if (!found) GTEST_SKIP() << "the account nobody is not there";
    const struct passwd nobodyAccount = *found;
    const struct passwd* member = &daemonAccount;
    const struct passwd* stranger = &nobodyAccount;
    const std::string added = Bytes({"Ana", "Luis", "Eva", "Nueva"});
    struct Case {
        const char* what;
        uid_t owner;
        mode_t dataMode;
        bool applied;
    };
    const Case cases[] = {
        {"a member of the file's group, which may write it", member->pw_uid, 0660, true},
        {"a member of the file's group, which may only read it", member->pw_uid, 0640, false},
        {"an account outside the group", stranger->pw_uid, 0660, false},
        {"any account, where all may write the file", stranger->pw_uid, 0666, true},
    };
    for (const Case& c : cases) {
        notices_.clear();
        for (const auto& aside : NamesStartingWith(".datos.orv.diario.apartado")) std::filesystem::remove(aside);
        Write(path_, Bytes(Three));
        ASSERT_EQ(::chown(path_.c_str(), 0, member->pw_gid), 0);
        ASSERT_EQ(::chmod(path_.c_str(), c.dataMode), 0);
        CutShort(Add("Nueva"), added);
        ASSERT_EQ(::chown(JournalOf("datos.orv").c_str(), c.owner, member->pw_gid), 0);
        EXPECT_EQ(OpenAndClose(path_), 0) << c.what << ": nobody is locked out";
        EXPECT_EQ(Read(path_), c.applied ? Bytes(Three) : added) << c.what;
        EXPECT_FALSE(Exists(JournalOf("datos.orv"))) << c.what;
        ASSERT_EQ(notices_.size(), c.applied ? 0u : 1u) << c.what;
        if (!c.applied) {
            const std::string account = c.owner == member->pw_uid ? "daemon" : "nobody";
            EXPECT_NE(notices_[0].find("«" + account + "»"), std::string::npos) << notices_[0];
        }
    }
}

// A data file the system refuses to have written (an append-only or
// immutable attribute: EPERM on every write and cut). The change fails
// before touching it, and its entry must not then stop every later open.
class WritesRefused : public FileSystem {
public:
    explicit WritesRefused(std::string path) : path_(std::move(path)) {}
    ssize_t PWrite(int fd, const void* b, size_t n, off_t o) override {
        return IsData(fd) ? Refuse() : FileSystem::PWrite(fd, b, n, o);
    }
    int FTruncate(int fd, off_t l) override { return IsData(fd) ? Refuse() : FileSystem::FTruncate(fd, l); }

private:
    bool IsData(int fd) const {
        struct stat data {
        }, open{};
        return ::stat(path_.c_str(), &data) == 0 && ::fstat(fd, &open) == 0 && data.st_ino == open.st_ino;
    }
    static int Refuse() {
        errno = EPERM;
        return -1;
    }
    std::string path_;
};

TEST_F(RecordJournalTest, AChangeTheSystemRefusedLeavesNothingThatStopsTheNextOpen) {
    Write(path_, Bytes(Three));
    WritesRefused refused(path_);
    ScopedFileSystem scope(refused);
    for (const char* what : {"a modification", "an add"}) {
        EXPECT_EQ(CodeOf([&] {
                      TRecordFile file;
                      file.Bind(path_);
                      file.Reopen();
                      if (std::string(what) == "an add")
                          AppendRecordsDurably(file, {Record("Nueva")});
                      else {
                          file.Seek(1);
                          file.WriteDurably({Record("Otro")});
                      }
                  }),
                  5)
            << what;
        EXPECT_EQ(OpenAndClose(path_), 0) << what << ": the next open is not stopped";
        EXPECT_EQ(Read(path_), Bytes(Three)) << what;
        EXPECT_TRUE(NamesStartingWith(".datos.orv.diario").empty()) << what;
    }
}

}  // namespace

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
#include <sys/stat.h>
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

}  // namespace

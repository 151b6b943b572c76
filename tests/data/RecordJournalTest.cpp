// The journal on its own: what the next open of a file does with an entry
// left by a change that never finished, and with entries it must not apply.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "data/Checksum.h"
#include "data/RecordFile.h"
#include "data/RecordJournal.h"
#include "RecordFileTestSupport.h"

namespace {

class RecordJournalTest : public ::testing::Test {
protected:
    RecordJournalTest() {
        previousState_ = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (folder_.path().toStdString() + "/state").c_str(), 1);
        path_ = folder_.path().toStdString() + "/datos.orv";
    }
    ~RecordJournalTest() override {
        if (previousState_.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    static TEmpleado Named(const std::string& name) {
        TEmpleado e;
        e.Nombre.Store(name);
        return e;
    }
    static std::string Bytes(const std::vector<std::string>& names) {
        std::string bytes;
        for (const auto& name : names) {
            const TEmpleado e = Named(name);
            bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        return bytes;
    }
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    FileKey KeyOf(const std::string& path) const {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    // Opens and closes `name` through the record file: what the next use
    // of the file does first.
    int OpenAndClose(const std::string& name) {
        TRecordFile file;
        file.Bind(name);
        return CodeOf([&] {
            file.Reopen();
            file.Close();
        });
    }
    // An add of `name` to the three-record file cut short after its record
    // was written: the entry armed and never cleared.
    void AddCutShort(const std::string& name) {
        UndoChange change;
        change.file = KeyOf(path_);
        change.oldSize = 3 * 318;
        change.offset = 3 * 318;
        change.newEnd = 4 * 318;
        ArmedJournal journal(change.file, change);
        Write(path_, Bytes({"Ana", "Luis", "Eva", name}).substr(0, 3 * 318 + 200));  // torn
    }

    QTemporaryDir folder_;
    std::string previousState_;
    std::string path_;
};

TEST_F(RecordJournalTest, AnInterruptedWriteIsUndoneByTheNextOpenUnderAnyNameOfTheFile) {
    const std::string link = folder_.path().toStdString() + "/enlace.orv";
    const std::string hardLink = folder_.path().toStdString() + "/otro.orv";
    for (const std::string& opened : {path_, link, hardLink}) {
        ::unlink(link.c_str());
        ::unlink(hardLink.c_str());
        Write(path_, Bytes({"Ana", "Luis", "Eva"}));
        ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
        ASSERT_EQ(::link(path_.c_str(), hardLink.c_str()), 0);
        AddCutShort("Nueva");
        ASSERT_NE(Read(path_), Bytes({"Ana", "Luis", "Eva"}));
        EXPECT_EQ(OpenAndClose(opened), 0) << opened;
        EXPECT_EQ(Read(path_), Bytes({"Ana", "Luis", "Eva"})) << opened;
        // The entry is gone: a later change is never undone by it.
        Write(path_, Bytes({"Ana", "Luis", "Eva", "Otra"}));
        EXPECT_EQ(OpenAndClose(opened), 0) << opened;
        EXPECT_EQ(Read(path_), Bytes({"Ana", "Luis", "Eva", "Otra"})) << opened;
    }
}

TEST_F(RecordJournalTest, AnEntryThatIsTornOrDoesNotFitTheFileIsNeverApplied) {
    Write(path_, "");
    const FileKey key = KeyOf(path_);
    const std::string journal = JournalFolder() + "/" + std::to_string(key.device) + "-" + std::to_string(key.inode);
    struct Case {
        const char* what;
        std::function<void()> spoil;  // after the cut-short add
        std::string expected;
    };
    const std::string torn = Bytes({"Ana", "Luis", "Eva", "Nueva"}).substr(0, 3 * 318 + 200);
    const Case cases[] = {
        {"a byte of the entry changed (a torn write of the journal)",
         [&] {
             std::fstream j(journal, std::ios::in | std::ios::out | std::ios::binary);
             j.seekp(30);
             j.put('\x7f');
         },
         torn},
        {"the entry cut short", [&] { ASSERT_EQ(::truncate(journal.c_str(), 20), 0); }, torn},
        {"the file grew past what the change could have made",
         [&] {
             Write(path_, Bytes({"Ana", "Luis", "Eva", "Nueva", "Otra"}));
         },
         Bytes({"Ana", "Luis", "Eva", "Nueva", "Otra"})},
        {"the file shrank below what it was before the change", [&] { Write(path_, Bytes({"Ana"})); }, Bytes({"Ana"})},
    };
    for (const Case& c : cases) {
        Write(path_, Bytes({"Ana", "Luis", "Eva"}));
        AddCutShort("Nueva");
        c.spoil();
        EXPECT_EQ(OpenAndClose(path_), 0) << c.what;
        EXPECT_TRUE(Read(path_) == c.expected) << c.what << ": " << Read(path_).size() << " bytes";
    }
}

// A deletion cut short after its redo entry: the records that move are in
// the scratch file, which the next open of the data file uses, but only
// while it still holds exactly them.
TEST_F(RecordJournalTest, AnInterruptedDeletionIsFinishedFromAnIntactScratchFileOnly) {
    const std::string scratch = folder_.path().toStdString() + "/Auxiliar.dat";
    for (bool scratchChanged : {false, true}) {
        Write(path_, Bytes({"Ana", "Luis", "Eva", "Sol"}));
        {
            TRecordFile data, aux;
            data.Bind(path_);
            aux.Bind(scratch);
            data.Reopen();
            aux.CreateAnew();
            TEmpleado last;
            data.RemoveRecordThrough(1, aux, last);
            EXPECT_EQ(std::string(last.Nombre.Text()), "Sol");
        }
        ASSERT_EQ(Read(path_), Bytes({"Ana", "Eva", "Sol"}));
        ASSERT_EQ(Read(scratch), Bytes({"Eva", "Sol"}));
        // The same deletion, as a cut in the middle of moving the records
        // left it: the entry armed, the data file half moved.
        Write(path_, Bytes({"Ana", "Luis", "Eva", "Sol"}));
        RemovalChange change;
        change.file = KeyOf(path_);
        change.path = path_;
        change.oldSize = 4 * 318;
        change.offset = 318;
        change.moved = 2 * 318;
        change.scratch = KeyOf(scratch);
        change.scratchPath = scratch;
        {
            Checksum64 sum;
            const std::string moved = Bytes({"Eva", "Sol"});
            sum.Add(moved.data(), moved.size());
            change.scratchChecksum = sum.Value();
        }
        ArmedJournal entry(change.file, change);
        Write(path_, Bytes({"Ana", "Eva", "Eva", "Sol"}));
        if (scratchChanged) Write(scratch, Bytes({"Eva", "Otra"}));
        const int code = OpenAndClose(path_);
        if (!scratchChanged) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(Read(path_), Bytes({"Ana", "Eva", "Sol"}));
        } else {
            // Nothing can make the file whole: it is refused, not guessed at.
            EXPECT_EQ(code, 31);
            EXPECT_EQ(Read(path_), Bytes({"Ana", "Eva", "Eva", "Sol"}));
            entry.Clear();
        }
    }
}

}  // namespace

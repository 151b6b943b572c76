// Borrado's commit: "Borrar Empleado".
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include "CommandsFixture.h"
#include "data/Errors.h"
#include "platform/SpeedButton.h"

namespace {

// Deletes records by name and compares both files involved: the data file, which loses one record,
// and the scratch file, which receives the records that stood after it. A private helper carries
// out the user's steps with a scripted answer to the confirmation, and the tests then read both
// files back from disk. The scratch file keeps its content between deletions, so what a test
// expects there depends on the deletions before it.
class DeleteEmployeeTest : public CommandsFixture {
protected:
    void Delete(const QString& name, int answer = IDYES) {
        // Pressing a button that is already down would raise it and leave no mode to commit, so it
        // is pressed only when up. This lets a test delete several times in a row.
        if (!Control<TSpeedButton>(*form, "SpeedButton6")->Down()) Press(Control<TSpeedButton>(*form, "SpeedButton6"));
        Type(1, name);
        dialogs.messageBoxAnswers.push_back(answer);
        Commit();
    }
    std::vector<std::string> ScratchNames() const { return Names(ReadDataFile(ScratchPath())); }
    static std::vector<std::string> Numbered(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("E" + std::to_string(i));
        return names;
    }
};

TEST_F(DeleteEmployeeTest, TheRecordsAfterTheDeletedOneMoveUpThroughTheScratchFile) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::string name;
        std::vector<std::string> after;
        std::vector<std::string> scratch;
    };
    // `scratch` is the tail behind the deleted record: E3 of ten leaves E4 to E9, six records.
    // With two alike the last match goes: in Ana, Luis, Ana, Eva it is the third record, so only
    // Eva passes through the scratch file.
    const Case cases[] = {
        {"first of two", {"Ana", "Luis"}, "Ana", {"Luis"}, {"Luis"}},
        {"middle", {"Ana", "Luis", "Eva"}, "Luis", {"Ana", "Eva"}, {"Eva"}},
        {"last: the scratch file is not touched", {"Ana", "Luis", "Eva"}, "Eva", {"Ana", "Luis"}, {}},
        {"only", {"Ana"}, "Ana", {}, {}},
        {"3 of 10",
         Numbered(10),
         "E3",
         {"E0", "E1", "E2", "E4", "E5", "E6", "E7", "E8", "E9"},
         {"E4", "E5", "E6", "E7", "E8", "E9"}},
        {"the later of two alike", {"Ana", "Luis", "Ana", "Eva"}, "Ana", {"Ana", "Luis", "Eva"}, {"Eva"}},
    };
    for (const Case& c : cases) {
        // Deleting the last record does not touch the scratch file, so without this cut the Eva of
        // the "middle" case would still be there and the empty list expected for "last" would
        // fail.
        ASSERT_TRUE(QFile::resize(ScratchPath(), 0));
        OpenWith(Named(c.before));
        dialogs.calls.clear();
        Delete(QString::fromStdString(c.name));
        EXPECT_EQ(FileNames(), c.after) << c.what;
        EXPECT_EQ(ScratchNames(), c.scratch) << c.what;
        const auto boxes = dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, "¿ Está Usted Seguro de querer borrar el registro ?");
        EXPECT_EQ(boxes[0].caption, "CONFIRMACIÓN");
        EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONWARNING));
        EXPECT_TRUE(Notices().empty()) << c.what;
        // The window stays as it was; both files are left open.
        EXPECT_EQ(Edit(1)->text(), QString::fromStdString(c.name));
        EXPECT_EQ(form->CommitButton()->text(), "Borrar Empleado");
        EXPECT_TRUE(form->CommitButton()->isEnabled());
        EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Open) << c.what;
        EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Open) << c.what;
        // Nothing is left beside the data file but the data file.
        EXPECT_EQ(QDir(HomePath()).entryList({"empleados*"}, QDir::Files), QStringList{"empleados.orv"});
        // The deletion leaves the data file open, so it is closed here before the next case writes
        // its own records.
        form->State.Archivo.Close();
    }
}

TEST_F(DeleteEmployeeTest, TwoDeletionsInARowLeaveOnlyTheSecondsRecordsInTheScratchFile) {
    OpenWith(Named(Numbered(8)));
    Delete("E2");
    EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"E3", "E4", "E5", "E6", "E7"}));
    Delete("E5");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"E0", "E1", "E3", "E4", "E6", "E7"}));
    // E6 and E7 alone show that the earlier content was dropped: appending would give E3 to E7 and
    // then E6, E7, and overwriting without a cut would leave old records behind the new two.
    EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"E6", "E7"}));
    // A second click with the same name finds nothing now.
    dialogs.calls.clear();
    Commit();
    EXPECT_EQ(Notices(), std::vector<QString>{"El Empleado deseado no se encuentra en el Archivo"});
}

TEST_F(DeleteEmployeeTest, TheDataFileStaysLockedAfterItIsReplaced) {
    OpenWith(Named({"Ana", "Luis", "Eva"}));
    Delete("Ana");
    TRecordFile other;
    other.Bind(dataPath.toStdString());
    try {
        other.Reopen();
        // Reached only if the second open succeeds while the form still holds the file; without
        // this line the test would pass with no lock at all. The code expected below, 32, is the
        // sharing violation.
        ADD_FAILURE() << "a second open of the data file succeeded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 32);
    }
}

TEST_F(DeleteEmployeeTest, AnsweringNoChangesNothing) {
    OpenWith(Named({"Ana", "Luis", "Eva"}));
    Delete("Ana");  // the scratch file now holds Luis and Eva
    // Both files now hold Luis and Eva. Had the refused deletion of Luis gone ahead, each would
    // hold Eva alone, so either comparison would notice it.
    const QByteArray data = Bytes(dataPath);
    const QByteArray scratch = Bytes(ScratchPath());
    Delete("Luis", IDNO);
    EXPECT_EQ(Bytes(dataPath), data);
    EXPECT_EQ(Bytes(ScratchPath()), scratch);
    EXPECT_EQ(Edit(1)->text(), "Luis");
}

TEST_F(DeleteEmployeeTest, ANameThatMatchesNoRecordGetsANoticeAndNoQuestion) {
    for (const auto& records : {Named({}), Named({"Ana", "Luis"})}) {
        OpenWith(records);
        const QByteArray before = Bytes(dataPath);
        // Near misses of "Ana" in case and by a trailing space, plus an absent name: the match
        // must be exact. The `Delete` helper is not used because it queues an answer, and no
        // question is expected here.
        for (const QString name : {"ana", "Nadie", "Ana "}) {
            dialogs.calls.clear();
            if (!Control<TSpeedButton>(*form, "SpeedButton6")->Down())
                Press(Control<TSpeedButton>(*form, "SpeedButton6"));
            Type(1, name);
            Commit();
            EXPECT_EQ(dialogs.Messages(), std::vector<QString>{"El Empleado deseado no se encuentra en el Archivo"});
            EXPECT_EQ(Bytes(dataPath), before);
        }
        form->State.Archivo.Close();
    }
}

}  // namespace

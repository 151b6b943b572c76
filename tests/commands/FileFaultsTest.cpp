// File failures in the middle of an add or a deletion, through the file-system
// seam: every call of the command is made to fail in turn, and a deletion is
// also cut short by killing the process in the middle of each of its calls
// (the next open of the data file then finishes or undoes it).
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "support/KillingFileSystem.h"
#include "commands/Commands.h"
#include "operations/EmployeeChanges.h"
#include "support/FailingFileSystem.h"
#include "platform/SpeedButton.h"

namespace {

class FileFaultsTest : public CommandsFixture {
protected:
    void StartWith(const std::vector<std::string>& names) {
        form.reset();
        dialogs.Forget();
        form = std::make_unique<TForm1>(application);
        OpenWith(Named(names));
    }
    static QByteArray Concat(const std::vector<TEmpleado>& records) {
        QByteArray bytes;
        for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        return bytes;
    }
    // Every way the n-th call may fail: an error, or a short write.
    static void Arm(FailingFileSystem& fs, long call, int kind) {
        if (kind == 0)
            fs.FailAt(call, ENOSPC);
        else if (kind == 1)
            fs.FailAt(call, EIO);
        else
            fs.ShortWriteAt(call, 100, ENOSPC);
    }
    void TypeEmployee() {
        Type(1, "Nueva");
        Type(4, "Cargo");
        Type(11, "12.5");
    }
    std::vector<QString> typed{"Nueva", "", "", "Cargo", "", "", "", "", "", "", "12.5", ""};
};

TEST_F(FileFaultsTest, AFailedAddKeepsTheEmployeeInThePanelAndLeavesNoPartialRecord) {
    FailingFileSystem fs;
    ScopedFileSystem scope(fs);
    // A clean add first, to learn its calls and the record it writes.
    StartWith({"Ana", "Luis"});
    const QByteArray before = Bytes(dataPath);
    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    TypeEmployee();
    fs.Disarm();
    fs.ResetCount();
    Commit();
    const long calls = fs.Calls();
    const QByteArray after = Bytes(dataPath);
    ASSERT_EQ(after.size(), before.size() + 318);
    ASSERT_GT(calls, 3);

    for (int kind : {0, 2}) {
        for (long n = 1; n <= calls; ++n) {
            const std::string what = "call " + std::to_string(n) + " kind " + std::to_string(kind);
            StartWith({"Ana", "Luis"});
            Press(Control<TSpeedButton>(*form, "SpeedButton3"));
            TypeEmployee();
            Arm(fs, n, kind);
            Commit();
            fs.Disarm();
            // Some failures do not matter (a lock the file system does not
            // offer, the close of a handle about to be reopened).
            ASSERT_LE(ErrorBoxes().size(), 1u) << what;
            const QByteArray now = Bytes(dataPath);
            if (ErrorBoxes().empty()) EXPECT_EQ(now, after) << what;
            if (now == before) {
                EXPECT_EQ(PanelTextsNow(), typed) << what << ": the typed employee stays";
            } else {
                EXPECT_EQ(now, after) << what;
                EXPECT_EQ(PanelTextsNow(), std::vector<QString>(12)) << what;
            }
        }
    }
}

TEST_F(FileFaultsTest, AFailedDeletionLeavesTheDataFileWhole) {
    FailingFileSystem fs;
    ScopedFileSystem scope(fs);
    const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4"};
    for (const std::string victim : {"E0", "E2", "E4"}) {
        StartWith(names);
        const QByteArray before = Bytes(dataPath);
        Press(Control<TSpeedButton>(*form, "SpeedButton6"));
        Type(1, QString::fromStdString(victim));
        dialogs.messageBoxAnswers.push_back(IDYES);
        fs.Disarm();
        fs.ResetCount();
        Commit();
        const long calls = fs.Calls();
        const QByteArray after = Bytes(dataPath);
        ASSERT_EQ(after.size(), before.size() - 318) << victim;

        for (int kind : {0, 2}) {
            for (long n = 1; n <= calls; ++n) {
                const std::string what = victim + ", call " + std::to_string(n) + " kind " + std::to_string(kind);
                StartWith(names);
                Press(Control<TSpeedButton>(*form, "SpeedButton6"));
                Type(1, QString::fromStdString(victim));
                dialogs.messageBoxAnswers.push_back(IDYES);
                Arm(fs, n, kind);
                Commit();
                fs.Disarm();
                ASSERT_LE(ErrorBoxes().size(), 1u) << what;
                const QByteArray now = Bytes(dataPath);
                EXPECT_TRUE(now == before || now == after) << what << ": " << now.size() << " bytes";
                if (ErrorBoxes().empty()) EXPECT_EQ(now, after) << what;
                EXPECT_EQ(QDir(HomePath()).entryList({"empleados*"}, QDir::Files), QStringList{"empleados.orv"})
                    << what;
                if (now == before) {
                    // Nothing was lost, and the deletion can simply be asked again.
                    dialogs.messageBoxAnswers.clear();
                    dialogs.messageBoxAnswers.push_back(IDYES);
                    Commit();
                    EXPECT_EQ(Bytes(dataPath), after) << what << ", asked again";
                }
            }
        }
    }
}

// Runs the removal of record `position` in a child process killed in the
// middle of call `dieAt` (0: never). Returns the child's exit code, or
// Killed when it was killed.
constexpr int Killed = -1;
int RemoveInChild(const QString& dataPath, const QString& scratchPath, std::int32_t position, long dieAt) {
    const pid_t child = fork();
    if (child == 0) {
        KillingFileSystem fs(dieAt, KillPoint::MidWrite);
        ScopedFileSystem scope(fs);
        int code = 0;
        try {
            ProgramState state;
            state.Archivo.Bind(dataPath.toStdString());
            state.Auxiliar.Bind(scratchPath.toStdString());
            state.Archivo.Reopen();
            RemoveEmployee(state.Archivo, state.Auxiliar, position, state.Empleado);
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Killed;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST_F(FileFaultsTest, ADeletionKilledAtAnyStepLeavesTheOldRecordsOrTheNewOnes) {
    const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4", "E5"};
    const QString scratch = HomePath() + "/scratch.dat";
    for (std::int32_t position : {0, 3, 5}) {
        const std::vector<TEmpleado> records = Named(names);
        std::vector<TEmpleado> remaining = records;
        remaining.erase(remaining.begin() + position);
        const QByteArray before = Concat(records);
        const QByteArray after = Concat(remaining);
        long n = 1;
        for (;; ++n) {
            const std::string what = "record " + std::to_string(position) + ", killed at call " + std::to_string(n);
            const QString path = WriteDataFile("empleados.orv", records);
            const int code = RemoveInChild(path, scratch, position, n);
            // Killed half-way through moving the records, the file is made
            // whole by the next open, from the scratch file.
            const QByteArray now = BytesOnNextOpen(path);
            EXPECT_TRUE(now == before || now == after) << what << ": " << now.size() << " bytes";
            if (code == 0) {
                EXPECT_EQ(now, after) << what << ": the removal ran to its end";
                break;
            }
            ASSERT_EQ(code, Killed) << what;
            ASSERT_LT(n, 1000) << "the removal never ends";
        }
        EXPECT_GT(n, 3) << "record " << position;
    }
}

}  // namespace

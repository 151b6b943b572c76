// File failures in the middle of an add or a deletion, through the file-system
// seam: every call of the command is made to fail in turn, and a deletion is
// also cut short by killing the process at each of its calls.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "commands/Commands.h"
#include "platform/FileSystem.h"
#include "platform/SpeedButton.h"

namespace {

class FileFaultsTest : public CommandsFixture {
protected:
    void StartWith(const std::vector<std::string>& names) {
        form.reset();
        dialogs.calls.clear();
        dialogs.messageBoxAnswers.clear();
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
        if (kind == 0) fs.FailAt(call, ENOSPC);
        else if (kind == 1) fs.FailAt(call, EIO);
        else fs.ShortWriteAt(call, 100, ENOSPC);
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
    Press(form->SpeedButton3);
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
            Press(form->SpeedButton3);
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
        Press(form->SpeedButton6);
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
                Press(form->SpeedButton6);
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

// The real file system, except that the process ends at once, without any
// clean-up, when it reaches the chosen call.
class DyingFileSystem : public FileSystem {
public:
    explicit DyingFileSystem(long dieAt) : dieAt_(dieAt) {}
    int Open(const char* p, int f, mode_t m) override { Step(); return FileSystem::Open(p, f, m); }
    int Close(int fd) override { Step(); return FileSystem::Close(fd); }
    ssize_t PRead(int fd, void* b, size_t s, off_t o) override { Step(); return FileSystem::PRead(fd, b, s, o); }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override {
        // Half of a record may reach the disk before the end.
        if (++calls_ == dieAt_) { FileSystem::PWrite(fd, b, s / 2, o); _exit(KilledCode); }
        return FileSystem::PWrite(fd, b, s, o);
    }
    int FTruncate(int fd, off_t l) override { Step(); return FileSystem::FTruncate(fd, l); }
    int FStat(int fd, struct stat* i) override { Step(); return FileSystem::FStat(fd, i); }
    int Stat(const char* p, struct stat* i) override { Step(); return FileSystem::Stat(p, i); }
    int Unlink(const char* p) override { Step(); return FileSystem::Unlink(p); }
    int Lock(int fd, int c, struct flock* l) override { Step(); return FileSystem::Lock(fd, c, l); }
    int Rename(const char* a, const char* b) override { Step(); return FileSystem::Rename(a, b); }
    static constexpr int KilledCode = 9;
private:
    void Step() { if (++calls_ == dieAt_) _exit(KilledCode); }
    long dieAt_;
    long calls_ = 0;
};

// Runs the removal of record `position` in a child process that dies at call
// `dieAt` (0: never). Returns the child's exit code.
int RemoveInChild(const QString& dataPath, const QString& scratchPath, std::int32_t position, long dieAt) {
    const pid_t child = fork();
    if (child == 0) {
        DyingFileSystem fs(dieAt);
        ScopedFileSystem scope(fs);
        int code = 0;
        try {
            ProgramState state;
            state.Archivo.Bind(dataPath.toStdString());
            state.Auxiliar.Bind(scratchPath.toStdString());
            state.Archivo.Reopen();
            RemoveRecord(state, position);
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
            const QByteArray now = Bytes(path);
            EXPECT_TRUE(now == before || now == after) << what << ": " << now.size() << " bytes";
            if (code == 0) {
                EXPECT_EQ(now, after) << what << ": the removal ran to its end";
                break;
            }
            ASSERT_EQ(code, DyingFileSystem::KilledCode) << what;
            ASSERT_LT(n, 1000) << "the removal never ends";
        }
        EXPECT_GT(n, 3) << "record " << position;
    }
}

}  // namespace

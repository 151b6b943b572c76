// The commands that change the data file, run in a child process that is
// killed at each of its file-system calls in turn: just before the call, just
// after it, or (for a deletion) in the middle of a write, half of it on disk.
// Whatever the moment, the data file afterwards holds exactly the old records
// or exactly the new ones, and only whole records.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "platform/FileSystem.h"
#include "platform/SpeedButton.h"

namespace {

enum class KillPoint { BeforeCall, AfterCall, MidWrite };

const char* NameOf(KillPoint point) {
    switch (point) {
    case KillPoint::BeforeCall: return "before";
    case KillPoint::AfterCall: return "after";
    case KillPoint::MidWrite: return "in the middle of";
    }
    return "?";
}

// The real file system, except that the process is killed (SIGKILL: no
// clean-up of any kind) at the chosen call. A kill "in the middle of" a call
// that is not a write comes before it.
class KillingFileSystem : public FileSystem {
    template <typename Call>
    auto Step(Call call) -> decltype(call()) {
        const bool here = ++calls_ == killAt_;
        if (here && point_ != KillPoint::AfterCall) raise(SIGKILL);
        auto result = call();
        if (here) raise(SIGKILL);
        return result;
    }

public:
    KillingFileSystem(long killAt, KillPoint point) : killAt_(killAt), point_(point) {}

    int Open(const char* p, int f, mode_t m) override { return Step([&] { return FileSystem::Open(p, f, m); }); }
    int Close(int fd) override { return Step([&] { return FileSystem::Close(fd); }); }
    ssize_t PRead(int fd, void* b, size_t s, off_t o) override {
        return Step([&] { return FileSystem::PRead(fd, b, s, o); });
    }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override {
        if (calls_ + 1 == killAt_ && point_ == KillPoint::MidWrite) {
            FileSystem::PWrite(fd, b, s / 2, o);
            raise(SIGKILL);
        }
        return Step([&] { return FileSystem::PWrite(fd, b, s, o); });
    }
    int FTruncate(int fd, off_t l) override { return Step([&] { return FileSystem::FTruncate(fd, l); }); }
    int FStat(int fd, struct stat* i) override { return Step([&] { return FileSystem::FStat(fd, i); }); }
    int Stat(const char* p, struct stat* i) override { return Step([&] { return FileSystem::Stat(p, i); }); }
    int Unlink(const char* p) override { return Step([&] { return FileSystem::Unlink(p); }); }
    int Lock(int fd, int c, struct flock* l) override { return Step([&] { return FileSystem::Lock(fd, c, l); }); }
    int Rename(const char* a, const char* b) override { return Step([&] { return FileSystem::Rename(a, b); }); }

private:
    long killAt_;
    KillPoint point_;
    long calls_ = 0;
};

class CrashSweepTest : public CommandsFixture {
protected:
    struct Command {
        std::string name;
        std::function<void()> prepare;   // in this process, before the fork
        std::vector<KillPoint> points;
    };

    // Runs the command (Button1) in a child killed at call `killAt` (0: never).
    // Returns true when the child was killed, false when it finished. The
    // child makes its own program: this process holds no file open, so the
    // child's locks are its own.
    bool RunInChild(const Command& command, long killAt, KillPoint point) {
        form.reset();
        dataPath = WriteDataFile("empleados.orv", Named(names));
        const pid_t child = fork();
        if (child == 0) {
            dialogs.calls.clear();
            dialogs.messageBoxAnswers.clear();
            form = std::make_unique<TForm1>(application);
            OpenDataFile(dataPath);
            command.prepare();
            KillingFileSystem fs(killAt, point);
            ScopedFileSystem scope(fs);
            form->Button1->click();
            // An error box in the child would mean the command failed by itself.
            for (const QString& error : ErrorBoxes()) std::cerr << error.toStdString() << std::endl;
            _exit(ErrorBoxes().empty() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command.name << ": the child ended with status " << status;
        return false;
    }

    const std::vector<std::string> names = {"E0", "E1", "E2", "E3", "E4", "E5"};
};

TEST_F(CrashSweepTest, KilledAtAnyCallTheDataFileHoldsTheOldOrTheNewRecordsWhole) {
    const auto deleting = [this](const char* victim) {
        return [this, victim] {
            Press(form->SpeedButton6);
            Type(1, victim);
            dialogs.messageBoxAnswers.push_back(IDYES);
        };
    };
    const std::vector<KillPoint> atCalls = {KillPoint::BeforeCall, KillPoint::AfterCall};
    const std::vector<KillPoint> allPoints = {KillPoint::BeforeCall, KillPoint::AfterCall, KillPoint::MidWrite};
    const std::vector<Command> commands = {
        {"add",
         [this] {
             Press(form->SpeedButton3);
             Type(1, "Nueva");
             Type(11, "12.5");
         },
         atCalls},
        {"modify",
         [this] {
             Press(form->SpeedButton7);
             Type(1, "E3");
             Commit();
             Type(1, "E3 cambiado");
             Type(12, "9.75");
         },
         atCalls},
        // A deletion never writes over the data file: it survives even a
        // write cut in half.
        {"delete the first record", deleting("E0"), allPoints},
        {"delete a middle record", deleting("E3"), allPoints},
        {"delete the last record", deleting("E5"), allPoints},
    };

    int totalRuns = 0;
    for (const Command& command : commands) {
        // The old content, and the new one from a run that is never killed.
        const QByteArray before = Bytes(WriteDataFile("empleados.orv", Named(names)));
        ASSERT_FALSE(RunInChild(command, 0, KillPoint::BeforeCall)) << command.name;
        const QByteArray after = Bytes(dataPath);
        ASSERT_NE(after, before) << command.name << " changed nothing";

        int runs = 0;
        for (KillPoint point : command.points) {
            for (long n = 1;; ++n) {
                const std::string what =
                    command.name + ", killed " + NameOf(point) + " call " + std::to_string(n);
                const bool killed = RunInChild(command, n, point);
                const QByteArray now = Bytes(dataPath);
                EXPECT_TRUE(now == before || now == after) << what << ": " << now.size() << " bytes";
                EXPECT_EQ(now.size() % RecordSize, 0) << what;
                if (!killed) {
                    EXPECT_EQ(now, after) << what << ": the command ran to its end";
                    break;
                }
                ++runs;
                ASSERT_LT(n, 500) << command.name << " never ends";
            }
        }
        totalRuns += runs;
        std::cout << "crash sweep: " << command.name << ": " << runs << " processes killed" << std::endl;
    }
    std::cout << "crash sweep: " << totalRuns << " processes killed in all" << std::endl;
}

}  // namespace

// The commands that change the data file, run in a child process that is
// killed at each of its file-system calls in turn: just before the call, just
// after it, or (for a deletion) in the middle of a write, half of it on disk.
// Whatever the moment, the data file, as the next open of it finds it (which
// finishes or undoes what the killed command left), holds exactly the old
// records or exactly the new ones, and only whole records.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "support/KillingFileSystem.h"
#include "data/FileSystem.h"
#include "platform/SpeedButton.h"

namespace {

class CrashSweepTest : public CommandsFixture {
protected:
    struct Command {
        std::string name;
        std::function<void()> prepare;  // in this process, before the fork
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
            dialogs.Forget();
            form = std::make_unique<TForm1>(application);
            OpenDataFile(dataPath);
            command.prepare();
            KillingFileSystem fs(killAt, point);
            ScopedFileSystem scope(fs);
            form->CommitButton()->click();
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
            Press(Control<TSpeedButton>(*form, "SpeedButton6"));
            Type(1, victim);
            dialogs.messageBoxAnswers.push_back(IDYES);
        };
    };
    const std::vector<KillPoint> allPoints = {KillPoint::BeforeCall, KillPoint::AfterCall, KillPoint::MidWrite};
    const std::vector<Command> commands = {
        {"add",
         [this] {
             Press(Control<TSpeedButton>(*form, "SpeedButton3"));
             Type(1, "Nueva");
             Type(11, "12.5");
         },
         allPoints},
        {"modify",
         [this] {
             Press(Control<TSpeedButton>(*form, "SpeedButton7"));
             Type(1, "E3");
             Commit();
             Type(1, "E3 cambiado");
             Type(12, "9.75");
         },
         allPoints},
        // A deletion survives even a write cut in half: its journal and the
        // scratch file finish it.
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
                const std::string what = command.name + ", killed " + NameOf(point) + " call " + std::to_string(n);
                const bool killed = RunInChild(command, n, point);
                const QByteArray now = BytesOnNextOpen(dataPath);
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

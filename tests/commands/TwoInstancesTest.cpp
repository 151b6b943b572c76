// Two instances of the program on one data file and on one scratch file. The
// one that comes second gets the sharing violation while the first holds the
// file, and never cuts, refills or erases the first one's files. Two main
// windows in one process hold separate opens, as two processes do; a child
// process and the real program check the same across processes.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "data/Errors.h"
#include "data/RecordFile.h"
#include "platform/Printer.h"
#include "platform/SpeedButton.h"
#include "print/FakeCanvas.h"

namespace {

const QString SharingViolation = QStringLiteral("I/O error 32.");

class TwoInstancesTest : public CommandsFixture {
protected:
    ~TwoInstancesTest() override { second.reset(); }

    // A second main window; its home, and so its scratch file, is `home`.
    void StartSecond(const QString& home) {
        const QByteArray previous = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
        second = std::make_unique<TForm1>(application);
        qputenv("HOME", previous);
        second->Printer->CanvasFactory = [this](QPrinter&, const QFont&, const QColor&) {
            return std::unique_ptr<PrinterCanvas>(std::make_unique<FakeCanvas>(printLog, 2000, 100000));
        };
    }
    static void Press(TSpeedButton* mode) { mode->Click(); }
    static void Type(TForm1& window, int row, const QString& text) { window.PanelEdits()[row - 1]->setText(text); }
    static void CommitIfShown(TForm1& window) {
        if (!window.CommitButton()->isHidden() && window.CommitButton()->isEnabled()) window.CommitButton()->click();
    }
    void Find(TForm1& window, const QString& name) {
        Press(Control<TSpeedButton>(window, "SpeedButton8"));
        Press(Control<TSpeedButton>(window, "SpeedButton5"));
        Type(window, 1, name);
        CommitIfShown(window);
    }
    void DeleteName(TForm1& window, const QString& name) {
        Press(Control<TSpeedButton>(window, "SpeedButton8"));
        Press(Control<TSpeedButton>(window, "SpeedButton6"));
        Type(window, 1, name);
        dialogs.messageBoxAnswers.push_back(IDYES);
        CommitIfShown(window);
    }
    void Exit(TForm1& window) {
        dialogs.messageBoxAnswers.push_back(IDYES);
        window.close();
    }
    // The boxes shown since the last call.
    std::vector<QString> NewErrorBoxes() {
        const auto all = ErrorBoxes();
        std::vector<QString> fresh(all.begin() + long(seenBoxes), all.end());
        seenBoxes = all.size();
        return fresh;
    }

    std::unique_ptr<TForm1> second;
    FakeCanvasLog printLog;
    size_t seenBoxes = 0;
};

// ---------------------------------------------------------------- the scratch file

TEST_F(TwoInstancesTest, ASecondInstanceOnTheSameScratchFileGetsTheSharingErrorAndLeavesItAlone) {
    // The first leaves the moved records in its scratch file after a deletion.
    OpenWith(Named({"Ana", "Luis", "Eva", "Sol"}));
    DeleteName(*form, "Luis");
    ASSERT_TRUE(NewErrorBoxes().empty());
    const QByteArray scratch = Bytes(ScratchPath());
    ASSERT_EQ(scratch.size(), qsizetype(2 * RecordSize));

    StartSecond(HomePath());
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation}) << "the second's start";
    EXPECT_EQ(Bytes(ScratchPath()), scratch);

    // Its own deletion needs the scratch file: refused, its data file untouched.
    const QString otherData = WriteDataFile("otro.orv", Named({"Uno", "Dos", "Tres"}));
    const QByteArray otherBefore = Bytes(otherData);
    dialogs.fileAnswers.push_back(otherData);
    Control<QAction>(*second, "Abrir1")->trigger();
    DeleteName(*second, "Uno");
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation});
    EXPECT_EQ(Bytes(otherData), otherBefore);
    EXPECT_EQ(Bytes(ScratchPath()), scratch);

    // Its exit leaves the first's scratch file where it is.
    Exit(*second);
    EXPECT_TRUE(NewErrorBoxes().empty());
    EXPECT_EQ(Bytes(ScratchPath()), scratch);

    // The first goes on: another deletion, then its exit erases its file.
    DeleteName(*form, "Ana");
    EXPECT_TRUE(NewErrorBoxes().empty());
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Eva", "Sol"}));
    Exit(*form);
    EXPECT_TRUE(NewErrorBoxes().empty());
    EXPECT_FALSE(QFile::exists(ScratchPath()));
}

// ---------------------------------------------------------------- the data file

TEST_F(TwoInstancesTest, ASecondInstanceOnTheSameDataFileIsRefusedOnlyWhileTheFirstHoldsIt) {
    OpenWith(Named({"Ana", "Luis", "Eva"}));
    const QByteArray data = Bytes(dataPath);
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));  // Listado leaves it open
    ASSERT_TRUE(NewErrorBoxes().empty());

    QTemporaryDir otherHome;
    StartSecond(otherHome.path());
    ASSERT_TRUE(NewErrorBoxes().empty()) << "a scratch file of its own";
    dialogs.fileAnswers.push_back(dataPath);
    Control<QAction>(*second, "Abrir1")->trigger();
    ASSERT_TRUE(NewErrorBoxes().empty()) << "choosing the file opens nothing yet";

    // Every command of the second reopens the file: each one is refused.
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"Listado", [&] { Press(Control<TSpeedButton>(*second, "SpeedButton4")); }},
        {"Buscar", [&] { Find(*second, "Ana"); }},
        {"Borrado", [&] { DeleteName(*second, "Ana"); }},
        {"Modificar",
         [&] {
             Press(Control<TSpeedButton>(*second, "SpeedButton8"));
             Press(Control<TSpeedButton>(*second, "SpeedButton7"));
         }},
        {"Ingreso",
         [&] {
             Press(Control<TSpeedButton>(*second, "SpeedButton3"));
             Type(*second, 1, "Nuevo");
             second->CommitButton()->click();
         }},
        {"Imprimir Empleado",
         [&] {
             Press(Control<TSpeedButton>(*second, "SpeedButton8"));
             Control<QPushButton>(*second, "Button8")->click();
         }},
        {"Imprimir todos", [&] { Control<QPushButton>(*second, "Button9")->click(); }},
        {"Nuevo on the same name",
         [&] {
             dialogs.fileAnswers.push_back(dataPath);
             Control<QAction>(*second, "Nuevo1")->trigger();
         }},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation}) << step.name;
        EXPECT_EQ(Bytes(dataPath), data) << step.name << ": the first one's file is untouched";
    }
    EXPECT_EQ(printLog.documents, 0);

    // The first still works; its add closes the file, and the second may then use it.
    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    Type(*form, 1, "Sol");
    form->CommitButton()->click();
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{});
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Ana", "Luis", "Eva", "Sol"}));
    Find(*second, "Sol");
    EXPECT_TRUE(NewErrorBoxes().empty());
    EXPECT_EQ(second->TypedName()->text(), "Sol");

    // Now the second holds it: the first is refused the same way.
    Find(*form, "Ana");
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation});
    const QByteArray withSol = Bytes(dataPath);

    // The first's exit cannot close a file the second holds: the box, then
    // the second try ends it; the file stays as it was.
    Exit(*form);
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation});
    Exit(*form);
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation}) << "shown again, and the exit ends";
    EXPECT_EQ(Bytes(dataPath), withSol);
    Exit(*second);
    EXPECT_TRUE(NewErrorBoxes().empty());
    EXPECT_EQ(Bytes(dataPath), withSol);
}

// ---------------------------------------------------------------- across processes

// What a child process gets from each operation on `path`: the error code,
// or 0 when it worked.
struct ChildCodes {
    int reopen = -1;
    int createAnew = -1;
    int erase = -1;
};

ChildCodes OperateInChild(const QString& path, bool erase) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ChildCodes codes;
        auto codeOf = [](const std::function<void()>& operation) {
            try {
                operation();
                return 0;
            } catch (const EInOutError& e) {
                return e.ErrorCode;
            }
        };
        TRecordFile file;
        file.Bind(path.toStdString());
        codes.reopen = codeOf([&] {
            file.Reopen();
            file.Close();
        });
        codes.createAnew = codeOf([&] {
            file.CreateAnew();
            file.Close();
        });
        codes.erase = erase ? codeOf([&] { file.Erase(); }) : -1;
        const bool sent = write(pipeEnds[1], &codes, sizeof codes) == sizeof codes;
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    ChildCodes codes;
    const bool got = read(pipeEnds[0], &codes, sizeof codes) == sizeof codes;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return codes;
}

TEST_F(TwoInstancesTest, AnotherProcessIsRefusedTheDataFileWhileTheProgramHoldsItAndCutsNothing) {
    OpenWith(Named({"Ana", "Luis"}));
    const QByteArray data = Bytes(dataPath);
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));  // Buscar's set-up leaves it open
    ASSERT_TRUE(NewErrorBoxes().empty());

    const ChildCodes held = OperateInChild(dataPath, true);
    EXPECT_EQ(held.reopen, 32);
    EXPECT_EQ(held.createAnew, 32);
    EXPECT_EQ(held.erase, 32);
    EXPECT_EQ(Bytes(dataPath), data);

    // Once an add has closed it, the other process may open it.
    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    Type(*form, 1, "Eva");
    form->CommitButton()->click();
    ASSERT_TRUE(NewErrorBoxes().empty());
    const ChildCodes free = OperateInChild(dataPath, false);
    EXPECT_EQ(free.reopen, 0);
    EXPECT_EQ(free.createAnew, 0);
    EXPECT_EQ(Bytes(dataPath), QByteArray()) << "create anew cut the free file, as it must";
}

// True once some process holds a lock on `path`.
bool Locked(const QString& path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

TEST_F(TwoInstancesTest, TheRealProgramRunningFirstKeepsItsScratchFileFromASecondInstance) {
    QTemporaryDir sharedHome;
    const QString scratch = sharedHome.path() + "/Auxiliar.dat";
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", sharedHome.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(EMPLEADOS_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // Wait (without a time limit that could be too short) for its start-up to take the file.
    for (int i = 0; i < 600 && !Locked(scratch) && program.state() == QProcess::Running; ++i) QThread::msleep(100);
    ASSERT_TRUE(Locked(scratch)) << "the program never took its scratch file";
    const QByteArray before = Bytes(scratch);
    struct stat first {};
    ASSERT_EQ(stat(scratch.toLocal8Bit().constData(), &first), 0);

    StartSecond(sharedHome.path());
    EXPECT_EQ(NewErrorBoxes(), std::vector<QString>{SharingViolation});
    Exit(*second);
    EXPECT_TRUE(NewErrorBoxes().empty());

    struct stat after {};
    ASSERT_EQ(stat(scratch.toLocal8Bit().constData(), &after), 0) << "the second's exit erased it";
    EXPECT_EQ(after.st_ino, first.st_ino);
    EXPECT_EQ(Bytes(scratch), before);
    EXPECT_TRUE(Locked(scratch));
    program.kill();
    program.waitForFinished();
}

}  // namespace

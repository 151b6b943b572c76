// Every command that touches a file, run once to count its file-system calls
// and then again with each call made to fail in turn: once with "disk full",
// once with an I/O error, once with "access denied", and once with every call
// failing from that one on. After each run the user must have seen the right
// error box and nothing unexpected, every file must hold what it held before
// or what the command means it to hold, and the program must still work.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include "CommandsFixture.h"
#include "support/FailingFileSystem.h"
#include "platform/Printer.h"
#include "platform/SpeedButton.h"
#include "print/FakeCanvas.h"

namespace {

using Kind = ScriptedDialogs::Kind;

struct FaultKind {
    const char* name;
    int error;
    bool persistent;
};
constexpr FaultKind Faults[] = {
    {"ENOSPC", ENOSPC, false},
    {"EIO", EIO, false},
    {"EACCES", EACCES, false},
    {"EIO from then on", EIO, true},
};

// What the error box must say when `call` fails with `error`.
QString ExpectedMessage(int error, const std::string& call) {
    // A lock refused with EACCES is how the system says another holds it:
    // a sharing violation.
    if (call == "Lock" && error == EACCES) return QStringLiteral("I/O error 32.");
    switch (error) {
        case ENOSPC: return QStringLiteral("Disk full.");
        case EACCES: return QStringLiteral("File access denied.");
        case EIO: return QStringLiteral("I/O error 31.");  // the old "general failure"
        default: return QStringLiteral("unexpected errno %1").arg(error);
    }
}

// A dialog as the user sees it.
struct Seen {
    Kind kind;
    QString text;
    bool operator==(const Seen&) const = default;
};

using Files = std::map<QString, QByteArray>;  // file name in the home folder -> bytes

class FaultSweepTest : public CommandsFixture {
protected:
    struct Command {
        std::string name;
        std::vector<std::string> records;  // the data file at the start
        bool openFirst = true;             // chosen through "&Abrir" before the command
        std::function<void()> prepare;     // the user's steps before it (not failed)
        std::function<void()> run;         // the command, with its dialogs' answers
        // Files whose partial filling is its own business (the scratch file).
        bool scratchMayBePartial = false;
        // How to show the program still works after a fault; by default the
        // data file is opened again and browsed to its end.
        std::function<void(const std::string& what)> stillWorks;
        // An error leaves the data file as it was (when the clean-up after
        // the failure can itself run, that is unless every call fails).
        bool errorKeepsDataFile = false;
    };
    static Command Make(std::string name, std::vector<std::string> records, bool openFirst,
                        std::function<void()> prepare, std::function<void()> run) {
        Command command;
        command.name = std::move(name);
        command.records = std::move(records);
        command.openFirst = openFirst;
        command.prepare = std::move(prepare);
        command.run = std::move(run);
        return command;
    }

    // What one run of a command left behind.
    struct Outcome {
        Files files;
        std::vector<Seen> seen;  // every dialog but the error boxes
        std::vector<QString> errors;
        long calls = 0;
        const char* failedCall = nullptr;
        bool printerFree = true;
    };

    void InstallFakePrinter() { PrintOnFakeCanvas(*form, printLog, 2000, 600); }

    // A new program with the command's data file, brought to the command.
    void StartFor(const Command& command) {
        form.reset();
        dialogs.Forget();
        printLog = {};
        closed = false;
        QDir home(HomePath());
        for (const QString& name : home.entryList(QDir::Files | QDir::Hidden)) home.remove(name);
        // The journals' folder too, so that every run makes the same calls.
        QDir(home.filePath(".local")).removeRecursively();
        dataPath = WriteDataFile("empleados.orv", Named(command.records));
        // A scratch file left by an earlier run, which start-up must cut.
        WriteDataFile("Auxiliar.dat", Named({"Viejo"}));
        form = std::make_unique<TForm1>(application);
        InstallFakePrinter();
        if (command.openFirst) OpenDataFile(dataPath);
        if (command.prepare) command.prepare();
        dialogs.calls.clear();
    }

    Files FilesNow() const {
        Files files;
        QDir home(HomePath());
        for (const QString& name : home.entryList(QDir::Files | QDir::Hidden)) files[name] = Bytes(home.filePath(name));
        return files;
    }

    Outcome Observe() const {
        Outcome outcome;
        outcome.files = FilesNow();
        for (const auto& call : dialogs.calls) {
            if (call.kind == Kind::MessageBox && call.flags == MB_ICONERROR)
                outcome.errors.push_back(call.text);
            else
                outcome.seen.push_back({call.kind, call.text});
        }
        outcome.printerFree = printLog.documents == printLog.documentsEnded;
        return outcome;
    }

    // Runs the command with the file system armed by `arm` (after start-up
    // and the user's steps, so only the command's own calls are counted).
    Outcome RunOnce(const Command& command, FailingFileSystem& fs, const std::function<void()>& arm) {
        StartFor(command);
        arm();
        command.run();
        Outcome outcome = Observe();
        outcome.calls = fs.Calls();
        outcome.failedCall = fs.FailedCall();
        fs.Disarm();
        return outcome;
    }

    // Opens the data file again through the program's own record file,
    // which settles what an interrupted change left, and observes it.
    void SettleDataFile(Outcome& outcome) {
        TRecordFile& archivo = form->State.Archivo;
        if (archivo.state() == TRecordFile::State::Unbound) return;
        try {
            archivo.Reopen();
        } catch (...) {}
        outcome.files[QStringLiteral("empleados.orv")] = FilesNow()[QStringLiteral("empleados.orv")];
    }

    // The program still works: the data file opens, and Listado walks to its
    // last record without an error.
    void CheckStillWorks(const std::string& what) {
        dialogs.Forget();
        OpenDataFile(dataPath);
        Press(Control<TSpeedButton>(*form, "SpeedButton4"));
        Click(Control<QPushButton>(*form, "Button6"));
        EXPECT_TRUE(ErrorBoxes().empty()) << what << ": then " << ErrorBoxes().front().toStdString();
        const auto names = Names(ReadDataFile(dataPath));
        ASSERT_FALSE(names.empty()) << what;
        EXPECT_EQ(form->TypedName()->text().toStdString(), names.back()) << what;
        EXPECT_FALSE(QFile::exists(HomePath() + "/.empleados.orv.diario")) << what << ": the journal outlived the open";
    }

    static QByteArray DataFileIn(const Files& files) {
        const auto it = files.find(QStringLiteral("empleados.orv"));
        return it == files.end() ? QByteArray("<missing>") : it->second;
    }

    // How the faulted runs of a command ended.
    struct Tally {
        long calls = 0;
        int runs = 0;
        int reported = 0;      // the error box; every file as before the command
        int reportedLate = 0;  // the error box after the command's change was made
        int absorbed = 0;      // no box: the command did all its work regardless
    };

    // Sweeps one command.
    Tally Sweep(const Command& command, FailingFileSystem& fs) {
        const Outcome before = [&] {
            StartFor(command);
            return Observe();
        }();
        const Outcome clean = RunOnce(command, fs, [&] {
            fs.Disarm();
            fs.ResetCount();
        });
        EXPECT_TRUE(clean.errors.empty()) << command.name << ": the command itself fails";
        EXPECT_GT(clean.calls, 0) << command.name << " makes no file-system call";

        Tally tally;
        tally.calls = clean.calls;
        for (const FaultKind& fault : Faults) {
            for (long n = 1; n <= clean.calls; ++n) {
                const std::string what = command.name + ", call " + std::to_string(n) + " failing with " + fault.name;
                Outcome now = RunOnce(command, fs, [&] {
                    if (fault.persistent)
                        fs.FailFrom(n, fault.error);
                    else
                        fs.FailAt(n, fault.error);
                });
                // With every call failing, a change cut short cannot even be
                // finished or undone at once: its journal stays, and what
                // counts is the data file as the program's next open of it
                // finds it.
                if (fault.persistent) SettleDataFile(now);
                ++tally.runs;
                if (now.errors.empty())
                    ++tally.absorbed;
                else if (DataFileIn(now.files) == DataFileIn(clean.files) &&
                         DataFileIn(before.files) != DataFileIn(clean.files))
                    ++tally.reportedLate;
                else
                    ++tally.reported;
                const std::string failedCall = now.failedCall ? now.failedCall : "";
                EXPECT_FALSE(failedCall.empty()) << what << ": the call was never made";

                // One error box at most, saying what went wrong.
                EXPECT_LE(now.errors.size(), 1u) << what;
                if (!now.errors.empty())
                    EXPECT_EQ(now.errors.front(), ExpectedMessage(fault.error, failedCall))
                        << what << " (" << failedCall << ")";
                // The other dialogs are those of the clean run, up to where it stopped.
                EXPECT_TRUE(now.seen.size() <= clean.seen.size() &&
                            std::equal(now.seen.begin(), now.seen.end(), clean.seen.begin()))
                    << what << ": " << now.seen.size() << " dialogs";
                if (now.errors.empty()) {
                    // A failure the program could do without: the command did all its work.
                    EXPECT_EQ(now.seen, clean.seen) << what << " (" << failedCall << ")";
                    EXPECT_EQ(now.files, clean.files) << what << " (" << failedCall << ")";
                }
                CheckFiles(command, before.files, clean.files, now.files, fault.persistent, what);
                if (command.errorKeepsDataFile && !now.errors.empty() && !fault.persistent)
                    EXPECT_EQ(DataFileIn(now.files), DataFileIn(before.files)) << what << " (" << failedCall << ")";
                EXPECT_TRUE(now.printerFree) << what << ": a print job was left open";

                if (command.stillWorks)
                    command.stillWorks(what);
                else
                    CheckStillWorks(what);
            }
        }
        return tally;
    }

    // Every file holds what it held before or what the clean run left; the
    // scratch file may also hold part of what the clean run put in it.
    static void CheckFiles(const Command& command, const Files& before, const Files& after, const Files& now,
                           bool persistent, const std::string& what) {
        std::map<QString, int> names;
        for (const Files* files : {&before, &after, &now})
            for (const auto& [name, bytes] : *files) names[name] = 0;
        for (const auto& [name, unused] : names) {
            const auto get = [&](const Files& files) {
                const auto it = files.find(name);
                return it == files.end() ? QByteArray("<missing>") : it->second;
            };
            const QByteArray was = get(before), intended = get(after), is = get(now);
            if (is == was || is == intended) continue;
            // With every call failing, a change's journal cannot be removed
            // either: it stays for the next open, which settles it (checked
            // in CheckStillWorks).
            if (persistent && name == QLatin1String(".empleados.orv.diario")) continue;
            const bool partialScratch = command.scratchMayBePartial && name == QLatin1String("Auxiliar.dat") &&
                                        is.size() % RecordSize == 0 && intended.startsWith(is);
            EXPECT_TRUE(partialScratch) << what << ": " << name.toStdString() << " holds " << is.size()
                                        << " bytes, neither the " << was.size() << " before nor the " << intended.size()
                                        << " intended";
        }
    }

    static int FailedChecks() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    FakeCanvasLog printLog;
    bool closed = false;  // the last exit ended the program
};

TEST_F(FaultSweepTest, EveryFailingCallOfEveryCommandIsReportedAndLosesNothing) {
    FailingFileSystem fs;
    ScopedFileSystem scope(fs);
    const std::vector<std::string> five = {"E0", "E1", "E2", "E3", "E4"};
    // Browsing reads ahead: the walk needs more records than one read brings.
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i) forty.push_back("E" + std::to_string(i));
    const auto typeEmployee = [this] {
        Type(1, "Nueva");
        Type(4, "Cargo");
        Type(11, "12.5");
    };
    const auto browseTo = [this](int clicksForward) {
        Press(Control<TSpeedButton>(*form, "SpeedButton4"));
        Click(Control<QPushButton>(*form, "Button5"));
        for (int i = 0; i < clicksForward; ++i) Click(Control<QPushButton>(*form, "Button3"));
    };

    std::vector<Command> commands = {
        Make(
            "start-up", five, false, [this] { form.reset(); },
            [this] {
                form = std::make_unique<TForm1>(application);
                InstallFakePrinter();
            }),
        Make("&Nuevo", five, true, nullptr,
             [this] {
                 dialogs.fileAnswers.push_back(HomePath() + "/nuevo.orv");
                 Control<QAction>(*form, "Nuevo1")->trigger();
             }),
        // A file was chosen before: it is closed (reopened and closed) first.
        Make("&Abrir", five, true, nullptr,
             [this] {
                 dialogs.fileAnswers.push_back(dataPath);
                 Control<QAction>(*form, "Abrir1")->trigger();
             }),
        Make(
            "find", five, true,
            [this] {
                Press(Control<TSpeedButton>(*form, "SpeedButton5"));
                Type(1, "E3");
            },
            [this] { Commit(); }),
        Make(
            "modify, first step", five, true,
            [this] {
                Press(Control<TSpeedButton>(*form, "SpeedButton7"));
                Type(1, "E2");
            },
            [this] { Commit(); }),
        Make(
            "modify, second step", five, true,
            [this] {
                Press(Control<TSpeedButton>(*form, "SpeedButton7"));
                Type(1, "E2");
                Commit();
                Type(1, "E2 cambiado");
                Type(11, "7");
            },
            [this] { Commit(); }),
        Make(
            "browse <<", forty, true, [&] { browseTo(30); }, [this] { Click(Control<QPushButton>(*form, "Button5")); }),
        Make(
            "browse <", forty, true, [&] { browseTo(30); }, [this] { Click(Control<QPushButton>(*form, "Button2")); }),
        Make(
            "browse >", forty, true, [&] { browseTo(2); }, [this] { Click(Control<QPushButton>(*form, "Button3")); }),
        Make(
            "browse >>", forty, true, [&] { browseTo(2); }, [this] { Click(Control<QPushButton>(*form, "Button6")); }),
        Make(
            "print one employee", five, true, [this] { Press(Control<TSpeedButton>(*form, "SpeedButton8")); },
            [this] {
                dialogs.inputAnswers.push_back(QStringLiteral("E3"));
                dialogs.confirmAnswers.push_back(ModalResult::Yes);
                dialogs.printAnswers.push_back(HomePath() + "/salida.pdf");
                Click(Control<QPushButton>(*form, "Button8"));
            }),
        Make(
            "print all employees", five, true, [this] { Press(Control<TSpeedButton>(*form, "SpeedButton8")); },
            [this] {
                dialogs.messageBoxAnswers = {IDOK, IDOK};
                dialogs.printAnswers.push_back(HomePath() + "/salida.pdf");
                Click(Control<QPushButton>(*form, "Button9"));
            }),
    };
    Command exit = Make("exit", five, true, nullptr, [this] {
        dialogs.messageBoxAnswers.push_back(IDYES);
        closed = form->close();
    });
    // An exit that failed can be asked again, and then ends the program and
    // removes the scratch file.
    exit.stillWorks = [this](const std::string& what) {
        if (closed) return;
        dialogs.Forget();
        dialogs.messageBoxAnswers.push_back(IDYES);
        EXPECT_TRUE(form->close()) << what;
        EXPECT_TRUE(ErrorBoxes().empty()) << what;
        EXPECT_FALSE(QFile::exists(ScratchPath())) << what;
    };
    commands.push_back(exit);
    // The set-ups that reopen the data file (Ingreso's and Impresión's do not).
    const std::pair<const char*, const char*> setUps[] = {
        // the mode, its button's object name
        {"Listado", "SpeedButton4"},
        {"Buscar", "SpeedButton5"},
        {"Borrado", "SpeedButton6"},
        {"Modificar", "SpeedButton7"},
    };
    for (const auto& [name, button] : setUps)
        commands.push_back(Make(std::string("set-up ") + name, five, true, nullptr,
                                [this, button = button] { Press(Control<TSpeedButton>(*form, button)); }));
    for (const auto& [victim, where] : {std::pair{"E4", "last"}, {"E2", "middle"}, {"E0", "first"}}) {
        Command deletion = Make(
            std::string("delete the ") + where + " record", five, true,
            [this, victim = victim] {
                Press(Control<TSpeedButton>(*form, "SpeedButton6"));
                Type(1, victim);
            },
            [this] {
                dialogs.messageBoxAnswers.push_back(IDYES);
                Commit();
            });
        deletion.scratchMayBePartial = true;
        // The deletion asked again works, and leaves no replacement behind.
        deletion.stillWorks = [this, victim = victim](const std::string& what) {
            CheckStillWorks(what);
            const auto names = Names(ReadDataFile(dataPath));
            if (std::find(names.begin(), names.end(), victim) == names.end()) return;  // it was done
            dialogs.Forget();
            Press(Control<TSpeedButton>(*form, "SpeedButton6"));
            Type(1, victim);
            dialogs.messageBoxAnswers.push_back(IDYES);
            Commit();
            EXPECT_TRUE(ErrorBoxes().empty()) << what << ": asked again";
            EXPECT_EQ(Names(ReadDataFile(dataPath)).size(), 4u) << what << ": asked again";
        };
        commands.push_back(deletion);
    }

    // A failed add keeps the employee in the panel and the file as it was.
    Command add = Make(
        "add", five, true,
        [&] {
            Press(Control<TSpeedButton>(*form, "SpeedButton3"));
            typeEmployee();
        },
        [this] { Commit(); });
    add.errorKeepsDataFile = true;
    add.stillWorks = [this](const std::string& what) {
        const std::vector<QString> typed = {"Nueva", "", "", "Cargo", "", "", "", "", "", "", "12.5", ""};
        const std::vector<QString> panel = PanelTextsNow();
        // Whether the employee was stored is what the next open finds: an
        // add whose undo failed too is undone there, from its journal.
        CheckStillWorks(what);
        const bool stored = Names(ReadDataFile(dataPath)).size() == 6;
        EXPECT_EQ(panel, stored ? std::vector<QString>(12) : typed) << what;
    };
    commands.insert(commands.begin() + 3, add);

    int totalRuns = 0;
    for (const Command& command : commands) {
        const int failuresBefore = FailedChecks();
        const Tally tally = Sweep(command, fs);
        const int failures = FailedChecks() - failuresBefore;
        totalRuns += tally.runs;
        std::cout << "fault sweep: " << command.name << ": " << tally.calls << " calls, " << tally.runs
                  << " runs: " << tally.reported << " reported, " << tally.reportedLate
                  << " reported after the change, " << tally.absorbed << " absorbed; " << failures << " failed checks"
                  << std::endl;
    }
    std::cout << "fault sweep: " << commands.size() << " commands, " << totalRuns << " runs in all" << std::endl;
}

}  // namespace

// The commands that change files, recorded on the power-cut simulator
// (tests/support/PowerCutFileSystem.h): at every step of each, the disk is
// rebuilt as a power cut there could leave it, and the program is started
// on it. Each scenario first adds an employee and then runs the command, so
// that every state also shows whether a change already confirmed to the
// user survived. For every state, once the program has opened the files
// (settling what the cut interrupted), each tracked file holds exactly what
// it held before or after the command being cut, whole records only; no
// error is shown; and an employee can then be added to the data file.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"
#include "support/PowerCutFileSystem.h"

namespace {

using Files = std::map<QString, QByteArray>;  // tracked file -> bytes, or "<missing>"

class PowerCutSweepTest : public CommandsFixture {
protected:
    struct Step {
        std::string name;
        std::function<void()> run;
    };
    struct Scenario {
        std::string name;
        std::vector<Step> steps;
        std::vector<QString> tracked;  // file names in the home folder
        // At least this many distinct states are checked, and this many of
        // them with a write torn: a simulator that offers fewer has lost
        // some of the disks a power cut leaves.
        std::size_t leastDistinct = 0, leastTorn = 0;
    };
    struct Outcome {
        Files files;
        std::vector<QString> errors;
        bool addWorked = true;
    };

    Files Snapshot(const std::vector<QString>& tracked) const {
        Files files;
        for (const QString& name : tracked) files[name] = Bytes(HomePath() + "/" + name);
        return files;
    }

    void WipeHome() {
        QDir home(HomePath());
        for (const QString& name : home.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFileInfo info(home.filePath(name));
            if (info.isDir() && !info.isSymLink())
                QDir(info.filePath()).removeRecursively();
            else
                home.remove(name);
        }
    }

    // The program started on the disk as it is: each tracked file that is
    // there is opened and listed, then an employee is added to the data file.
    Outcome StartOnState(const std::vector<QString>& tracked) {
        Outcome outcome;
        dialogs.Forget();
        form = std::make_unique<TForm1>(application);
        for (const QString& name : tracked) {
            const QString path = HomePath() + "/" + name;
            if (!QFile::exists(path)) continue;
            application.Guard([&] { OpenDataFile(path); });  // as the menu's handler runs it
            Press(Control<TSpeedButton>(*form, "SpeedButton4"));
        }
        outcome.files = Snapshot(tracked);
        outcome.errors = ErrorBoxes();
        if (QFile::exists(dataPath)) {
            const auto before = Names(ReadDataFile(dataPath));
            application.Guard([&] { OpenDataFile(dataPath); });
            Press(Control<TSpeedButton>(*form, "SpeedButton3"));
            Type(1, "Control");
            Commit();
            auto expected = before;
            expected.push_back("Control");
            outcome.addWorked =
                ErrorBoxes().size() == outcome.errors.size() && Names(ReadDataFile(dataPath)) == expected;
        }
        form.reset();
        return outcome;
    }

    struct Tally {
        std::size_t cuts = 0, states = 0, distinct = 0, torn = 0, faults = 0;
    };

    // The scenario's steps recorded on `fs` from the starting state, all of
    // it on the disk: a data file chosen through "&Abrir" in a started
    // program. `versions` gets the tracked files before and after each
    // step, `marks` the count of recorded calls at each step's end.
    void Record(PowerCutFileSystem& fs, const Scenario& scenario, std::vector<Files>& versions,
                std::vector<std::size_t>& marks) {
        form.reset();
        WipeHome();
        dataPath = WriteDataFile("empleados.orv", Named({"E0", "E1", "E2", "E3", "E4", "E5"}));
        dialogs.Forget();
        form = std::make_unique<TForm1>(application);
        OpenDataFile(dataPath);
        fs.Begin();
        versions = {Snapshot(scenario.tracked)};
        marks.clear();
        for (const Step& step : scenario.steps) {
            step.run();
            EXPECT_TRUE(ErrorBoxes().empty())
                << scenario.name << ", " << step.name << ": " << ErrorBoxes().front().toStdString();
            versions.push_back(Snapshot(scenario.tracked));
            marks.push_back(fs.Steps());
        }
        form.reset();
        fs.End();
    }

    // A state started on: every file whole (as one of `allowed`), no error
    // shown, and an employee could be added afterwards.
    static void Check(const Outcome& outcome, const std::vector<Files>& allowed, const std::string& what,
                      Tally& tally) {
        const bool whole = std::find(allowed.begin(), allowed.end(), outcome.files) != allowed.end();
        EXPECT_TRUE(whole) << what << ": a file holds neither what it held before nor after the command"
                           << " (data file " << outcome.files.begin()->second.size() << " bytes)";
        EXPECT_TRUE(outcome.errors.empty()) << what << ": " << outcome.errors.front().toStdString();
        EXPECT_TRUE(outcome.addWorked) << what << ": no employee could be added afterwards";
        if (!whole || !outcome.errors.empty() || !outcome.addWorked) ++tally.faults;
    }

    Tally Sweep(const Scenario& scenario) {
        PowerCutFileSystem fs(QFile::encodeName(HomePath()).toStdString());
        ScopedFileSystem scope(fs);
        std::vector<Files> versions;
        std::vector<std::size_t> marks;
        Record(fs, scenario, versions, marks);

        Tally tally;
        std::map<std::string, Outcome> outcomes;  // by state
        for (std::size_t cut = 0; cut <= fs.Steps(); ++cut) {
            ++tally.cuts;
            const std::size_t done = std::count_if(marks.begin(), marks.end(), [&](std::size_t m) { return m <= cut; });
            std::vector<const Files*> allowed = {&versions[done]};
            if (done < scenario.steps.size()) allowed.push_back(&versions[done + 1]);
            for (const auto& state : fs.StatesAt(cut)) {
                ++tally.states;
                const std::string key = state.Key();
                auto it = outcomes.find(key);
                if (it == outcomes.end()) {
                    ++tally.distinct;
                    if (state.torn) ++tally.torn;
                    fs.Materialize(state);
                    it = outcomes.emplace(key, StartOnState(scenario.tracked)).first;
                }
                std::vector<Files> allowedFiles;
                for (const Files* files : allowed) allowedFiles.push_back(*files);
                Check(it->second, allowedFiles,
                      scenario.name + ", cut after step " + std::to_string(cut) + " of " + std::to_string(fs.Steps()) +
                          " (" + std::to_string(done) + " commands returned)",
                      tally);
            }
        }
        return tally;
    }

    // The program started on a disk that needs a recovery, and nothing
    // else: the data file opened and listed, which settles what the cut left.
    void RecoverOnly(const QString& name) {
        dialogs.Forget();
        form = std::make_unique<TForm1>(application);
        application.Guard([&] { OpenDataFile(HomePath() + "/" + name); });
        Press(Control<TSpeedButton>(*form, "SpeedButton4"));
        form.reset();
    }

    // As Sweep, and every state that leaves a recovery to do is recovered
    // in turn on the simulator, and each cut of that recovery is started
    // on: the recovery's own writes, syncs and torn writes included.
    Tally NestedSweep(const Scenario& scenario) {
        PowerCutFileSystem fs(QFile::encodeName(HomePath()).toStdString());
        ScopedFileSystem scope(fs);
        std::vector<Files> versions;
        std::vector<std::size_t> marks;
        Record(fs, scenario, versions, marks);

        // Every distinct state a cut of the command leaves that holds an
        // entry, with the versions allowed there.
        struct Pending {
            PowerCutFileSystem::DiskState state;
            std::vector<Files> allowed;
            std::string what;
        };
        std::vector<Pending> pending;
        std::set<std::string> seen;
        for (std::size_t cut = 0; cut <= fs.Steps(); ++cut) {
            const std::size_t done = std::count_if(marks.begin(), marks.end(), [&](std::size_t m) { return m <= cut; });
            for (auto& state : fs.StatesAt(cut)) {
                const bool entry = std::any_of(state.files.begin(), state.files.end(), [](const auto& file) {
                    return file.first.find(".diario") != std::string::npos;
                });
                if (!entry || !seen.insert(state.Key()).second) continue;
                Pending p{state, {versions[done]}, scenario.name + ", cut after step " + std::to_string(cut)};
                if (done < scenario.steps.size()) p.allowed.push_back(versions[done + 1]);
                pending.push_back(std::move(p));
            }
        }
        Tally tally;
        for (const Pending& p : pending) {
            fs.Materialize(p.state);
            fs.Begin();
            RecoverOnly(scenario.tracked.front());
            fs.End();
            std::set<std::string> inner;
            for (std::size_t cut = 0; cut <= fs.Steps(); ++cut) {
                ++tally.cuts;
                for (const auto& state : fs.StatesAt(cut)) {
                    ++tally.states;
                    if (!inner.insert(state.Key()).second) continue;
                    ++tally.distinct;
                    if (state.torn) ++tally.torn;
                    fs.Materialize(state);
                    Check(StartOnState(scenario.tracked), p.allowed,
                          p.what + ", its recovery cut after step " + std::to_string(cut) + " of " +
                              std::to_string(fs.Steps()),
                          tally);
                }
            }
        }
        return tally;
    }

    // The steps the scenarios are made of.
    Step Add(const char* name) {
        return {std::string("add ") + name, [this, name] {
                    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
                    Type(1, name);
                    Type(11, "12.5");
                    Commit();
                }};
    }
    Step Delete(const char* name) {
        return {std::string("delete ") + name, [this, name] {
                    Press(Control<TSpeedButton>(*form, "SpeedButton6"));
                    Type(1, name);
                    dialogs.messageBoxAnswers.push_back(IDYES);
                    Commit();
                }};
    }
};

TEST_F(PowerCutSweepTest, AtEveryCutEveryFileIsWholeAndEveryConfirmedChangeIsThere) {
    const std::vector<QString> data = {"empleados.orv"};
    const Step findToModify = {"modify, first step", [this] {
                                   Press(Control<TSpeedButton>(*form, "SpeedButton7"));
                                   Type(1, "E3");
                                   Commit();
                               }};
    const Step saveModified = {"modify, second step", [this] {
                                   Type(1, "E3 cambiado");
                                   Type(12, "9.75");
                                   Commit();
                               }};
    const Step nuevo = {"\"&Nuevo\"", [this] {
                            dialogs.fileAnswers.push_back(HomePath() + "/nuevo.orv");
                            Control<QAction>(*form, "Nuevo1")->trigger();
                        }};
    const Step exit = {"exit", [this] {
                           dialogs.messageBoxAnswers.push_back(IDYES);
                           EXPECT_TRUE(form->close());
                       }};
    // The least counts of distinct and of torn states are those of this sweep
    // today, rounded down by about a tenth.
    const std::vector<Scenario> scenarios = {
        {"add", {Add("Previa"), Add("Nueva")}, data, 14, 4},
        {"modify", {Add("Previa"), findToModify, saveModified}, data, 34, 10},
        {"delete the first record", {Add("Previa"), Delete("E0")}, data, 92, 63},
        {"delete a middle record", {Add("Previa"), Delete("E3")}, data, 60, 30},
        {"delete the last record", {Add("Previa"), Delete("Previa")}, data, 14, 4},
        {"\"&Nuevo\"", {Add("Previa"), nuevo}, {"empleados.orv", "nuevo.orv"}, 15, 4},
        {"exit", {Add("Previa"), exit}, data, 15, 4},
    };
    Tally all;
    for (const Scenario& scenario : scenarios) {
        const Tally t = Sweep(scenario);
        std::cout << "power-cut sweep: " << scenario.name << ": " << t.cuts << " cut points, " << t.states
                  << " states (" << t.distinct << " distinct, " << t.torn << " torn) checked, " << t.faults << " faults"
                  << std::endl;
        EXPECT_GE(t.distinct, scenario.leastDistinct) << scenario.name;
        EXPECT_GE(t.torn, scenario.leastTorn) << scenario.name;
        all.cuts += t.cuts;
        all.states += t.states;
        all.distinct += t.distinct;
        all.torn += t.torn;
        all.faults += t.faults;
    }
    std::cout << "power-cut sweep: " << scenarios.size() << " scenarios, " << all.cuts << " cut points, " << all.states
              << " states (" << all.distinct << " distinct, " << all.torn << " torn) checked, " << all.faults
              << " faults" << std::endl;
}

// A recovery is itself cut by the power, at each of its own steps: the
// next start finishes it, and nothing confirmed is lost.
TEST_F(PowerCutSweepTest, ARecoveryCutByThePowerAtAnyStepIsFinishedByTheNextStart) {
    const std::vector<QString> data = {"empleados.orv"};
    const Step findToModify = {"modify, first step", [this] {
                                   Press(Control<TSpeedButton>(*form, "SpeedButton7"));
                                   Type(1, "E3");
                                   Commit();
                               }};
    const Step saveModified = {"modify, second step", [this] {
                                   Type(1, "E3 cambiado");
                                   Commit();
                               }};
    // The least counts are those of this sweep today, rounded down by about a tenth.
    const std::vector<Scenario> scenarios = {
        {"add", {Add("Nueva")}, data, 37, 0},
        {"modify", {findToModify, saveModified}, data, 35, 0},
        {"delete the first record", {Delete("E0")}, data, 370, 99},
        {"delete a middle record", {Delete("E3")}, data, 164, 30},
    };
    Tally all;
    for (const Scenario& scenario : scenarios) {
        const Tally t = NestedSweep(scenario);
        std::cout << "nested power-cut sweep: " << scenario.name << ": " << t.cuts << " cut points of recoveries, "
                  << t.states << " states (" << t.distinct << " distinct, " << t.torn << " torn) checked, " << t.faults
                  << " faults" << std::endl;
        EXPECT_GE(t.distinct, scenario.leastDistinct) << scenario.name;
        EXPECT_GE(t.torn, scenario.leastTorn) << scenario.name;
        all.faults += t.faults;
    }
    EXPECT_EQ(all.faults, 0u);
}

}  // namespace

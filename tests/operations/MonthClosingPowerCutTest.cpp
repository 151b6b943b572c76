// Closing a month, recorded on the power-cut simulator
// (tests/support/PowerCutFileSystem.h): at every step, every disk a cut
// there can leave is rebuilt and looked at as the next run would. Once the
// data file's next open has settled it, either there is no month folder and
// the data file is as before (and a new closing then works, whatever
// temporary folder the cut left), or the month is kept, KeptMonths finds it
// whole against its SHA256SUMS and it holds exactly what the closing wrote,
// and the data file is as before with the marker (closing again finishes
// the reset) or as the closing leaves it (closing again is refused). A
// month reported whole that is not is the fault this sweep is for; a
// closing that returned and is not all on the disk is another.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Real48.h"
#include "data/RecordFile.h"
#include "operations/MonthClosing.h"
#include "operations/StagedFolder.h"
#include "operations/Utf8Text.h"
#include "support/Employees.h"
#include "support/PowerCutFileSystem.h"

namespace {

using Files = std::map<std::string, std::string>;  // path under a folder -> bytes

constexpr char Month[] = "2026-11";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files under `folder`, by path relative to it; the marker left out.
Files FilesUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != PendingResetMarker)
            files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
    return files;
}

std::string BytesOf(const std::vector<TEmpleado>& records) {
    std::string bytes;
    for (const TEmpleado& e : records) bytes.append(reinterpret_cast<const char*>(&e), RecordSize);
    return bytes;
}

// A new file holding `bytes`, synced, through the seam.
void WriteSynced(const std::string& path, const std::string& bytes) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw EInOutError(InOutCodeFor(errno), path);
    const bool written =
        fs.PWrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && fs.Sync(fd) == 0;
    if (fs.Close(fd) != 0 || !written) throw EInOutError(InOutCodeFor(errno), path);
}

// The month's documents as the command line writes them, small: a listing
// written in place and synced (as a PDF is), the totals written under a
// temporary name and renamed in, the folder synced (as an output file is),
// and a slip per employee in a folder of their own, staged (as the slips are).
void WriteDocuments(const std::string& keptCopy, const std::string& folder) {
    TRecordFile copy;
    copy.Bind(keptCopy);
    copy.ReopenForReading();
    std::vector<std::string> names;
    TEmpleado e;
    for (std::int64_t i = 0; i < copy.RecordCount(); ++i) {
        copy.Seek(i);
        copy.ReadRecord(e);
        names.push_back(Utf8Text(e.Nombre));
    }
    copy.Close();
    std::string listing = "Planilla\n";
    for (const std::string& name : names) listing += name + "\n";
    WriteSynced(folder + "/planilla.txt", listing);
    FileSystem& fs = CurrentFileSystem();
    const std::string totals = folder + "/resumen.csv";
    WriteSynced(folder + "/.resumen.csv.tmp", "Empleados;" + std::to_string(names.size()) + "\n");
    if (fs.Rename((folder + "/.resumen.csv.tmp").c_str(), totals.c_str()) != 0 || fs.SyncFolder(folder.c_str()) != 0)
        throw EInOutError(InOutCodeFor(errno), totals);
    StagedFolder slips(folder + "/recibos");
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteSynced(slips.Staging() + "/" + std::to_string(i + 1) + " " + names[i] + ".txt",
                    "Recibo de " + names[i] + "\n");
    slips.Commit();
}

// The message `run` throws, "" when it returns.
std::string Failure(const std::function<void()>& run) {
    try {
        run();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// The checks of one state: each one that fails is reported with where the
// cut fell, and the state counts as a fault.
struct Checks {
    std::string what;
    bool failed = false;
    void operator()(bool ok, const std::string& message) {
        if (ok) return;
        failed = true;
        ADD_FAILURE() << what << ": " << message;
    }
};

class MonthClosingPowerCutTest : public ::testing::Test {
protected:
    MonthClosingPowerCutTest() {
        root_ = folder_.path().toStdString() + "/oficina";
        data_ = root_ + "/nomina.orv";
        monthFolder_ = MonthsFolderOf(data_) + "/" + Month;
        previousState_ = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (folder_.path().toStdString() + "/estado").c_str(), 1);
    }
    ~MonthClosingPowerCutTest() override { setenv("XDG_STATE_HOME", previousState_.c_str(), 1); }

    // The data file as its next open leaves it: settled by a writer, then
    // read record by record.
    std::string SettledData() {
        TRecordFile file;
        file.Bind(data_);
        file.Reopen();
        std::string bytes;
        TEmpleado e;
        for (std::int64_t i = 0; i < file.RecordCount(); ++i) {
            file.Seek(i);
            file.ReadRecord(e);
            bytes.append(reinterpret_cast<const char*>(&e), RecordSize);
        }
        file.Close();
        return bytes;
    }

    QTemporaryDir folder_;
    std::string root_, data_, monthFolder_, previousState_;
};

TEST_F(MonthClosingPowerCutTest, AtEveryCutTheMonthIsKeptWholeOrNotAtAllAndTheResetIsAllOrNothing) {
    const std::vector<TEmpleado> employees = {
        PaidEmployee("Ana", 160, 210.5L, 12, 315.75L, 1500), PaidEmployee("Bruno", 92.5L, 180, 0, 0, 0),
        PaidEmployee("Carla", 200, 250, 30.25L, 375, 2000.5L), PaidEmployee("Diego", 8, 1000, 4, 1500, 250)};
    std::vector<TEmpleado> zeroed = employees;
    for (TEmpleado& e : zeroed)
        for (Real48* field : {&e.HorasComunes, &e.HorasExtras, &e.AdelantosPedidos}) Narrow(0, *field);
    const std::string before = BytesOf(employees), reset = BytesOf(zeroed);
    ASSERT_NE(before, reset);

    struct Scenario {
        const char* name;
        // Months kept before the recording starts, their hours left as they were.
        std::vector<std::string> earlier;
        bool startNextMonth;
        // At least this many distinct states: fewer means the simulator lost some.
        std::size_t leastDistinct;
    };
    // The least counts are those of this sweep today, rounded down by about a tenth.
    const Scenario scenarios[] = {
        {"the first month closed (its months folder made)", {}, true, 90},
        {"a month closed after another", {"2026-10"}, true, 89},
        {"the first month closed without the reset", {}, false, 53},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::ofstream(data_, std::ios::binary) << before;
        for (const std::string& month : scenario.earlier) CloseMonth(data_, month, false, WriteDocuments);
        std::map<std::string, Files> earlierFiles;
        for (const std::string& month : scenario.earlier)
            earlierFiles[month] = FilesUnder(MonthsFolderOf(data_) + "/" + month);

        PowerCutFileSystem fs(root_);
        ScopedFileSystem scope(fs);
        fs.Begin();
        const MonthClosing closing = CloseMonth(data_, Month, scenario.startNextMonth, WriteDocuments);
        fs.End();
        const std::string after = scenario.startNextMonth ? reset : before;
        ASSERT_TRUE(closing.kept);
        ASSERT_EQ(closing.reset, scenario.startNextMonth);
        ASSERT_EQ(Read(data_), after);
        ASSERT_FALSE(std::filesystem::exists(monthFolder_ + "/" + PendingResetMarker));
        const Files kept = FilesUnder(monthFolder_);
        ASSERT_EQ(kept.at("empleados.orv"), before);
        ASSERT_EQ(kept.size(), 4u + employees.size());  // the copy, listing, totals, sums and slips

        struct Tally {
            std::size_t states = 0, distinct = 0, torn = 0, noMonth = 0, leftOver = 0, pending = 0, done = 0,
                        faults = 0;
        } tally;
        std::map<std::string, bool> closed;  // by state: the month kept and the data file as the closing leaves it
        for (std::size_t cut = 0; cut <= fs.Steps(); ++cut) {
            for (const auto& state : fs.StatesAt(cut)) {
                ++tally.states;
                const std::string what = "cut after step " + std::to_string(cut) + " of " + std::to_string(fs.Steps());
                const auto [it, fresh] = closed.emplace(state.Key(), false);
                // A closing that returned is on the disk.
                if (!fresh) {
                    if (cut == fs.Steps() && !it->second) {
                        ADD_FAILURE() << what << ": the closing was lost after it returned";
                        ++tally.faults;
                    }
                    continue;
                }
                ++tally.distinct;
                tally.torn += state.torn;
                Checks check{what};
                fs.Materialize(state);
                const bool monthThere = state.folders.count("nomina-meses/" + std::string(Month)) > 0;
                const bool marker = state.files.count("nomina-meses/" + std::string(Month) + "/" + PendingResetMarker);
                bool leftOver = false;
                for (const auto& [path, node] : state.folders)
                    leftOver = leftOver || path.starts_with("nomina-meses/.");
                const std::string data = SettledData();
                check(Read(data_) == data, "the data file holds bytes past its last whole record");

                // Earlier months are never touched; this one is listed exactly when its folder is there, whole.
                std::vector<KeptMonth> months;
                const std::string listing = Failure([&] { months = KeptMonths(data_); });
                check(listing.empty(), "KeptMonths failed: " + listing);
                std::set<std::string> listed;
                for (const KeptMonth& month : months) {
                    listed.insert(month.month);
                    check(month.problems.empty(), month.month + ": " + Joined(month.problems));
                    check(month.employees == std::int64_t(employees.size()), month.month + ": employees");
                    const Files& expected = month.month == Month ? kept : earlierFiles[month.month];
                    check(FilesUnder(month.folder) == expected, month.month + " reported whole, but not what was kept");
                }
                std::set<std::string> expectedListed(scenario.earlier.begin(), scenario.earlier.end());
                if (monthThere) expectedListed.insert(Month);
                check(listed == expectedListed, "the months listed are not those whose folders are there");
                it->second = monthThere && data == after;
                if (cut == fs.Steps()) check(it->second, "the closing was lost after it returned");

                MonthClosing again;
                const std::string closingAgain =
                    Failure([&] { again = CloseMonth(data_, Month, scenario.startNextMonth, WriteDocuments); });
                if (!monthThere) {
                    ++tally.noMonth;
                    tally.leftOver += leftOver;
                    check(data == before, "the data file changed while the month is not kept");
                    // Whatever the cut left, the month is closed again in full.
                    check(closingAgain.empty() && again.kept && again.reset == scenario.startNextMonth,
                          "closing again: " + closingAgain);
                    check(FilesUnder(monthFolder_) == kept, "closing again kept another month");
                } else if (marker && data == before && scenario.startNextMonth) {
                    ++tally.pending;
                    check(marker, "the month is kept, the reset not done, and no marker says so");
                    // Closing again finishes the reset, and only that.
                    check(closingAgain.empty() && !again.kept && again.reset, "closing again: " + closingAgain);
                    check(!std::filesystem::exists(monthFolder_ + "/" + PendingResetMarker), "the marker stayed");
                    check(FilesUnder(monthFolder_) == kept, "closing again changed the month kept");
                } else {
                    ++tally.done;
                    check(data == after, scenario.startNextMonth
                                             ? "the data file is neither as before with the marker nor wholly reset"
                                             : "the data file changed");
                    check(closingAgain == "El mes 2026-11 ya está cerrado", "closing again: " + closingAgain);
                }
                check(Read(data_) == after, "after closing again, the data file is not as the closing leaves it");
                tally.faults += check.failed;
            }
        }
        std::cout << "month-closing power-cut sweep: " << scenario.name << ": " << fs.Steps() << " steps, "
                  << tally.states << " states (" << tally.distinct << " distinct, " << tally.torn
                  << " torn): " << tally.noMonth << " without the month (" << tally.leftOver
                  << " with a temporary folder left), " << tally.pending << " kept with the reset pending, "
                  << tally.done << " kept and done; " << tally.faults << " faults" << std::endl;
        // Every outcome a cut can leave was met, and the simulator still varies the disk.
        EXPECT_GT(tally.leftOver, 0u);
        EXPECT_EQ(tally.pending > 0, scenario.startNextMonth);
        EXPECT_GT(tally.done, 0u);
        EXPECT_GE(tally.distinct, scenario.leastDistinct);
    }
}

}  // namespace

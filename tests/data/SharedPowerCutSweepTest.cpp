// The record file's changes recorded on the power-cut simulator, and every
// disk state a cut can leave opened the ways an office opens a shared file:
// by a reader (exportar) of another account, by another account under
// another device number, after another company's file was copied in under
// the name, and after a backup was put back. Whoever opens it must find the
// records before or after the change, whole; another file or a backup stays
// exactly as it was copied in; and no entry outlives the open.
#include <gtest/gtest.h>

#include <cstddef>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <algorithm>
#include <set>
#include <utility>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "data/FileSystem.h"
#include "data/RecordFile.h"
#include "data/RecordJournal.h"
#include "RecordFileTestSupport.h"
#include "support/PowerCutFileSystem.h"

namespace {

// Only the name and the cédula are set, and a fresh record is zero elsewhere, so one number gives
// the same bytes on every call and two numbers give different ones.
TEmpleado Numbered(int i) {
    TEmpleado e;
    e.Nombre.Store("Empleado " + std::to_string(i));
    e.Cedula.Store(std::to_string(4000000 + i));
    return e;
}

std::string BytesOf(int from, int count) {
    std::string bytes;
    for (int i = from; i < from + count; ++i) {
        const TEmpleado e = Numbered(i);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    return bytes;
}

// A file that is missing or cannot be opened reads as an empty string, which then fails the
// comparison with the expected bytes instead of throwing.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The same disk seen under another device number, its files under other inodes.
class OtherDevice : public FileSystem {
public:
    int FStat(int fd, struct stat* info) override { return Shift(FileSystem::FStat(fd, info), info); }
    int Stat(const char* path, struct stat* info) override { return Shift(FileSystem::Stat(path, info), info); }

private:
    // Equal numbers stay equal and different ones stay different after the shift, so files can
    // still be told apart within one open, but an identity noted under the real numbers no longer
    // matches.
    static int Shift(int result, struct stat* info) {
        info->st_dev ^= 0x4d;
        info->st_ino += 1000;
        return result;
    }
};

// The data folder is a subfolder of the temporary one, so a scenario can wipe it and Pending can
// list it without touching the accounts' state folders or the scratch file, which lie beside it.
class SharedPowerCutSweepTest : public ::testing::Test {
protected:
    SharedPowerCutSweepTest() {
        root_ = folder_.path().toStdString() + "/carpeta";
        std::filesystem::create_directories(root_);
        data_ = root_ + "/nomina.orv";
        previousSink_ = SetJournalNoticeSink([this](const std::string& text) { notices_.push_back(text); });
        previousState_ = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    }
    ~SharedPowerCutSweepTest() override {
        // The sink's lambda holds this object and writes to notices_, so it has to be replaced
        // before the members go.
        SetJournalNoticeSink(std::move(previousSink_));
        setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
    }

    // An account is played by a state folder of its own; the user who runs the process stays the
    // same.
    void AsAccount(const char* name) {
        setenv("XDG_STATE_HOME", (folder_.path().toStdString() + "/estado-" + name).c_str(), 1);
    }

    // Entries still waiting beside the data file (one set aside is not).
    std::vector<std::string> Pending() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            if (entry.path().filename().string().ends_with(".diario"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    struct Scenario {
        const char* name;
        std::function<void()> change;
    };
    struct Opener {
        const char* name;
        std::function<void()> prepare;  // what happened to the disk before the open
        std::function<int(std::string&)> open;
        // The bytes expected afterwards: true when `now` is right.
        std::function<bool(const std::string& now)> right;
    };

    QTemporaryDir folder_;
    std::string root_, data_, previousState_;
    std::vector<std::string> notices_;
    JournalNoticeSink previousSink_;
};

// No edit is made: Reopen has to settle whatever the cut left, and Close must then succeed too.
int OpenToChange(const std::string& data) {
    TRecordFile file;
    file.Bind(data);
    return CodeOf([&] {
        file.Reopen();
        file.Close();
    });
}

// AtEnd is asked before each Seek, so an empty file reads no record and the loop stops after the
// last one without seeking beyond it. The bytes are gathered for comparison with the file as it
// stands after the open.
int OpenToRead(const std::string& data, std::string& seen) {
    TRecordFile file;
    file.Bind(data);
    return CodeOf([&] {
        file.ReopenForReading();
        TEmpleado e;
        for (int i = 0; !file.AtEnd(); ++i) {
            file.Seek(i);
            file.ReadRecord(e);
            seen.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        file.Close();
    });
}

TEST_F(SharedPowerCutSweepTest, EveryCutStateOpenedByAnotherAccountDeviceOrAfterACopyIsWhole) {
    constexpr int Records = 20;  // past the anchors' 4 KiB
    const std::string initial = BytesOf(0, Records);
    const std::string otherCompany = BytesOf(900, Records);
    auto Remove = [&](TRecordFile& f, std::int64_t record) {
        TRecordFile scratch;
        scratch.Bind(folder_.path().toStdString() + "/Auxiliar.dat");
        scratch.CreateAnew();
        TEmpleado last;
        f.RemoveRecordThrough(record, scratch, last);
    };
    // The change is captured by value because the scenario runs long after the lambda passed in
    // here is gone. Reopen and Close are inside the recording, so cuts during them are swept as
    // well.
    auto withData = [&](const std::function<void(TRecordFile&)>& change) {
        return [this, change] {
            TRecordFile file;
            file.Bind(data_);
            file.Reopen();
            change(file);
            file.Close();
        };
    };
    const std::vector<Scenario> scenarios = {
        {"add one", withData([](TRecordFile& f) { AppendRecordsDurably(f, {Numbered(100)}); })},
        {"import 1,030", withData([](TRecordFile& f) {
             int next = 200;
             AppendRecordsDurably(f, 1030, [&](TEmpleado& e) { e = Numbered(next++); });
         })},
        {"modify the 13th", withData([](TRecordFile& f) {
             // Record numbers count from 0, so 12 is the 13th record, just as 0 and 14 below are
             // the first and the 15th.
             f.Seek(12);
             f.WriteDurably({Numbered(300)});
         })},
        {"delete the first", withData([&](TRecordFile& f) { Remove(f, 0); })},
        {"delete the 15th", withData([&](TRecordFile& f) { Remove(f, 14); })},
        {"the hours and advances of every record given one value", withData([](TRecordFile& f) {
             const std::string value(18, '\x5a');
             // Starting at record 0 with RecordCount as the count covers every record, which
             // spreads this change over the whole file.
             f.Seek(0);
             f.SetFieldDurably(f.RecordCount(), offsetof(TEmpleado, HorasComunes), offsetof(TEmpleado, PrecioHoraComun),
                               value.data());
         })},
    };

    // The openers hold this by reference and it is filled in per scenario, so their checks compare
    // with the change just recorded.
    std::string after;
    const std::vector<Opener> openers = {
        {"a reader of another account", [&] { AsAccount("beto"); },
         [&](std::string& seen) { return OpenToRead(data_, seen); },
         [&](const std::string& now) { return now == initial || now == after; }},
        {"another account under another device number", [&] { AsAccount("beto"); },
         [&](std::string&) {
             OtherDevice remounted;
             ScopedFileSystem scope(remounted);
             return OpenToChange(data_);
         },
         [&](const std::string& now) { return now == initial || now == after; }},
        {"another company's file copied in under the name",
         [&] {
             // Removed first so that the copy is a new file, not the old one rewritten; a journal
             // left by the cut stays beside it and must not be applied to it.
             std::filesystem::remove(data_);
             Write(data_, otherCompany);
         },
         [&](std::string&) { return OpenToChange(data_); },
         [&](const std::string& now) { return now == otherCompany; }},
        {"the backup put back", [&] { Write(data_, initial); }, [&](std::string&) { return OpenToChange(data_); },
         [&](const std::string& now) { return now == initial; }},
    };

    std::size_t allStates = 0, allFaults = 0;
    for (const Scenario& scenario : scenarios) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        Write(data_, initial);
        // The change is made as ana. The first opener switches to beto and nothing switches back
        // before the next scenario, so the last two openers run as beto as well.
        AsAccount("ana");
        PowerCutFileSystem fs(root_);
        {
            ScopedFileSystem scope(fs);
            fs.Begin();
            scenario.change();
            fs.End();
        }
        after = Read(data_);
        ASSERT_NE(after, initial) << scenario.name;
        // The distinct states; a long write tears into a state per sector,
        // and of so many an even sample of each cut point's is opened.
        std::set<std::string> distinct;
        std::vector<std::pair<std::size_t, PowerCutFileSystem::DiskState>> sample;
        std::size_t total = 0;
        // Both ends count: cut 0 comes before the first step and the last cut after all of them,
        // so N steps give N + 1 cut points.
        for (std::size_t cut = 0; cut <= fs.Steps(); ++cut) {
            std::vector<PowerCutFileSystem::DiskState> fresh;
            // A state already reached at an earlier cut is skipped here, so the step named in a
            // message is the first that can leave it.
            for (auto& state : fs.StatesAt(cut))
                if (distinct.insert(state.Key()).second) fresh.push_back(std::move(state));
            total += fresh.size();
            // With 30 fresh states the division gives 0 and the stride is raised to 1, so all are
            // opened; 100 give a stride of 2 and 50 opened, 1,000 a stride of 25 and 40 opened.
            const std::size_t stride = std::max<std::size_t>(1, fresh.size() / 40);
            for (std::size_t i = 0; i < fresh.size(); i += stride) sample.emplace_back(cut, std::move(fresh[i]));
        }
        std::size_t states = 0, faults = 0;
        for (const auto& [cut, state] : sample) {
            {
                ++states;
                for (const Opener& opener : openers) {
                    // Each opener gets the state laid out afresh, because the one before it may
                    // have settled the journal or replaced the file. Preparation comes after that,
                    // since it alters this very disk.
                    fs.Materialize(state);
                    notices_.clear();
                    opener.prepare();
                    std::string seen;
                    const int code = opener.open(seen);
                    const std::string now = Read(data_);
                    const std::string what = std::string(scenario.name) + ", cut after step " + std::to_string(cut) +
                                             ", opened by " + opener.name;
                    // Gathers the expectations below into one flag, so an open that breaks several
                    // counts as a single fault. None of them stops the sweep.
                    const bool right = code == 0 && opener.right(now) && (seen.empty() || seen == now) &&
                                       Pending().empty() && notices_.size() <= 1;
                    EXPECT_EQ(code, 0) << what;
                    EXPECT_TRUE(opener.right(now)) << what << ": " << now.size() << " bytes";
                    EXPECT_TRUE(seen.empty() || seen == now) << what << ": the reader saw other bytes";
                    EXPECT_TRUE(Pending().empty()) << what << ": the entry outlived the open";
                    EXPECT_LE(notices_.size(), 1u) << what;
                    if (!right) ++faults;
                }
            }
        }
        std::cout << "shared power-cut sweep: " << scenario.name << ": " << fs.Steps() << " steps, " << total
                  << " distinct states, " << states << " of them opened, each " << openers.size() << " ways, " << faults
                  << " faults" << std::endl;
        // A simulator that stopped varying the disk would pass without testing.
        EXPECT_GE(states, 8u) << scenario.name;
        allStates += states;
        allFaults += faults;
    }
    std::cout << "shared power-cut sweep: " << allStates << " states opened, " << allStates * openers.size()
              << " opens, " << allFaults << " faults" << std::endl;
}

}  // namespace

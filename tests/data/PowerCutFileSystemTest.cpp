// The power-cut simulator itself (tests/support/PowerCutFileSystem.h): for
// a few short runs of file-system calls, the exact set of disks a cut after
// them can leave. The sweeps trust it to offer every state that matters.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include "support/PowerCutFileSystem.h"

namespace {

using Disk = std::map<std::string, std::string>;  // path -> bytes; a folder is "path/" -> ""

// One 512-byte sector for each character: Sectors({'n', 'o'}) is 1024 bytes, the first half all n.
// Torn writes are expected to split at these boundaries.
std::string Sectors(std::initializer_list<char> fills) {
    std::string bytes;
    for (char fill : fills) bytes += std::string(512, fill);
    return bytes;
}

// What a case's run works with: names are relative to root, and fs is borrowed from the test,
// which keeps it alive for the whole run.
struct Calls {
    PowerCutFileSystem& fs;
    std::string root;
    std::string Path(const std::string& name) const { return root + "/" + name; }
    // The mode 0644 matters only when the flags hold O_CREAT.
    int Open(const std::string& name, int flags = O_RDWR) {
        return fs.Open(Path(name).c_str(), flags | O_CLOEXEC, 0644);
    }
    // A short write counts as a failure too. ASSERT_EQ leaves only this helper, so the case's run
    // goes on after it.
    void Write(int fd, const std::string& bytes, off_t offset) {
        ASSERT_EQ(fs.PWrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    }
    // A new file holding `bytes`, synced (its name is not).
    void NewFile(const std::string& name, const std::string& bytes) {
        // O_EXCL makes the open fail if the name is already there. Since the bytes are synced
        // below, a cut can take away the name but not leave the file half written.
        const int fd = Open(name, O_RDWR | O_CREAT | O_EXCL);
        Write(fd, bytes, 0);
        EXPECT_EQ(fs.Sync(fd), 0);
        fs.Close(fd);
    }
    void MakeFolder(const std::string& name) { EXPECT_EQ(fs.MakeFolder(Path(name).c_str(), 0777), 0); }
    // An empty name stands for the root folder itself.
    void SyncFolder(const std::string& name) {
        EXPECT_EQ(fs.SyncFolder((name.empty() ? root : Path(name)).c_str()), 0);
    }
    void RenameNoReplace(const std::string& from, const std::string& to) {
        EXPECT_EQ(fs.RenameNoReplace(Path(from).c_str(), Path(to).c_str()), 0);
    }
};

// A folder holding a file and a subfolder with a file, as one run leaves it.
const Disk FolderT = {{"t/", ""}, {"t/a", "x"}, {"t/s/", ""}, {"t/s/b", "y"}};
// The same tree under the other name. Every key holds the full path, so a tree moved only in part
// would equal neither constant.
const Disk FolderM = {{"m/", ""}, {"m/a", "x"}, {"m/s/", ""}, {"m/s/b", "y"}};

// One run of calls with its complete outcome. The torn states are also listed in states; the
// number only says how many of them there are.
struct Case {
    const char* name;
    Disk before;  // on the disk, synced, when the recording begins
    std::function<void(Calls&)> run;
    std::set<Disk> states;  // every disk a cut after the whole run can leave
    int torn;               // how many of them a write landed in part gives
};

// Each entry must list every state, since the test compares whole sets: one too many fails just as
// one too few does.
const Case
    Cases[] =
        {
            {.name = "a write then its sync leaves exactly the synced bytes",
             .before = {{"a", Sectors({'o', 'o'})}},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("a");
                     c.Write(fd, Sectors({'n', 'n'}), 0);
                     // After the sync the old bytes are no longer a possible outcome, so a single
                     // state remains and none is torn.
                     EXPECT_EQ(c.fs.Sync(fd), 0);
                     c.fs.Close(fd);
                 },
             .states = {{{"a", Sectors({'n', 'n'})}}},
             .torn = 0},
            {.name = "an unsynced write leaves the old bytes, the new ones, or either sector torn",
             .before = {{"a", Sectors({'o', 'o'})}},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("a");
                     c.Write(fd, Sectors({'n', 'n'}), 0);
                     // Closing does not sync. Each of the two sectors may have landed or not,
                     // which gives four disks; only the two mixed ones count as torn.
                     c.fs.Close(fd);
                 },
             .states = {{{"a", Sectors({'o', 'o'})}},
                        {{"a", Sectors({'n', 'n'})}},
                        {{"a", Sectors({'n', 'o'})}},
                        {{"a", Sectors({'o', 'n'})}}},
             .torn = 2},
            {.name = "an unsynced write of four sectors tears each alone and all but each",
             .before = {{"a", Sectors({'o', 'o', 'o', 'o'})}},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("a");
                     // Four sectors could land in 16 combinations, but only ten are expected:
                     // none, all, each one alone (4) and all but one (4). Pairs such as n, n, o, o
                     // are left out. With two sectors, "one alone" and "all but one" are the same
                     // disks, hence 2 torn there and 8 here.
                     c.Write(fd, Sectors({'n', 'n', 'n', 'n'}), 0);
                     c.fs.Close(fd);
                 },
             .states = {{{"a", Sectors({'o', 'o', 'o', 'o'})}},
                        {{"a", Sectors({'n', 'n', 'n', 'n'})}},
                        {{"a", Sectors({'n', 'o', 'o', 'o'})}},
                        {{"a", Sectors({'o', 'n', 'o', 'o'})}},
                        {{"a", Sectors({'o', 'o', 'n', 'o'})}},
                        {{"a", Sectors({'o', 'o', 'o', 'n'})}},
                        {{"a", Sectors({'o', 'n', 'n', 'n'})}},
                        {{"a", Sectors({'n', 'o', 'n', 'n'})}},
                        {{"a", Sectors({'n', 'n', 'o', 'n'})}},
                        {{"a", Sectors({'n', 'n', 'n', 'o'})}}},
             .torn = 8},
            {.name = "an unsynced write past the end may leave only the new size, in zeros",
             .before = {{"a", Sectors({'o'})}},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("a");
                     // The file is 512 bytes long, so this write begins exactly at its end and
                     // doubles it. The size may reach the disk without the data, and the new
                     // sector then reads as zeros; that state is the torn one.
                     c.Write(fd, Sectors({'n'}), 512);
                     c.fs.Close(fd);
                 },
             .states = {{{"a", Sectors({'o'})}}, {{"a", Sectors({'o', 'n'})}}, {{"a", Sectors({'o', '\0'})}}},
             .torn = 1},
            {.name = "an unsynced truncation leaves either size",
             .before = {{"a", Sectors({'o', 'p'})}},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("a");
                     // A change of size alone carries no data, so it happened or it did not, and
                     // nothing can be torn.
                     EXPECT_EQ(c.fs.FTruncate(fd, 512), 0);
                     c.fs.Close(fd);
                 },
             .states = {{{"a", Sectors({'o', 'p'})}}, {{"a", Sectors({'o'})}}},
             .torn = 0},
            {.name = "an unsynced create leaves the name or not",
             .before = {{"a", "x"}},
             .run = [](Calls& c) { c.fs.Close(c.Open("b", O_RDWR | O_CREAT)); },
             .states = {{{"a", "x"}}, {{"a", "x"}, {"b", ""}}},
             .torn = 0},
            {.name = "a create made durable by its folder's sync",
             .before = {},
             .run =
                 [](Calls& c) {
                     const int fd = c.Open("b", O_RDWR | O_CREAT);
                     c.Write(fd, "datos", 0);
                     EXPECT_EQ(c.fs.Sync(fd), 0);
                     c.fs.Close(fd);
                     // The file's sync covers its bytes and this one covers its name. Both are
                     // needed for the single expected state.
                     EXPECT_EQ(c.fs.SyncFolder(c.root.c_str()), 0);
                 },
             .states = {{{"b", "datos"}}},
             .torn = 0},
            {.name = "an unsynced rename leaves the old name or the new one",
             .before = {{"a", "x"}},
             .run = [](Calls& c) { EXPECT_EQ(c.fs.Rename(c.Path("a").c_str(), c.Path("b").c_str()), 0); },
             .states = {{{"a", "x"}}, {{"b", "x"}}},
             .torn = 0},
            {.name = "an unsynced removal leaves the name or not",
             .before = {{"a", "x"}, {"b", "y"}},
             .run = [](Calls& c) { EXPECT_EQ(c.fs.Unlink(c.Path("a").c_str()), 0); },
             .states = {{{"a", "x"}, {"b", "y"}}, {{"b", "y"}}},
             .torn = 0},
            {.name = "a folder renamed, its parent not synced, is whole under the old name or the new one",
             .before = FolderT,
             .run = [](Calls& c) { c.RenameNoReplace("t", "m"); },
             .states = {FolderT, FolderM},
             .torn = 0},
            {.name = "a folder renamed and its parent synced is only under the new name",
             .before = FolderT,
             .run =
                 [](Calls& c) {
                     c.RenameNoReplace("t", "m");
                     // The root holds both the old name and the new one, so this one sync settles
                     // the rename.
                     c.SyncFolder("");
                 },
             .states = {FolderM},
             .torn = 0},
            {.name =
                 "a folder made, filled and renamed, its parent not synced: nothing, or all of it under either name",
             .before = {},
             .run =
                 [](Calls& c) {
                     c.MakeFolder("t");
                     c.NewFile("t/a", "x");
                     // Makes the name a durable inside t before the rename, so no expected state
                     // shows the folder without its file. The name of the folder itself belongs to
                     // the root, which is not synced here, so the whole folder may be absent.
                     c.SyncFolder("t");
                     c.RenameNoReplace("t", "m");
                 },
             .states = {{}, {{"t/", ""}, {"t/a", "x"}}, {{"m/", ""}, {"m/a", "x"}}},
             .torn = 0},
            {.name = "names changed in a folder after its rename are that folder's, under its new name",
             .before = {},
             .run =
                 [](Calls& c) {
                     c.MakeFolder("t");
                     c.NewFile("t/a", "x");
                     c.SyncFolder("t");
                     c.RenameNoReplace("t", "m");
                     // From here on m is certain to exist and to hold a. The two changes after it
                     // are both unsynced and independent of each other: b is there or not, a is
                     // there or not, which gives the four states.
                     c.SyncFolder("");
                     c.NewFile("m/b", "y");
                     EXPECT_EQ(c.fs.Unlink(c.Path("m/a").c_str()), 0);
                 },
             .states = {{{"m/", ""}, {"m/a", "x"}},
                        {{"m/", ""}, {"m/b", "y"}},
                        {{"m/", ""}, {"m/a", "x"}, {"m/b", "y"}},
                        {{"m/", ""}}},
             .torn = 0},
            {.name = "a file moved between folders, only the new one synced, is under either name",
             .before = {{"p/", ""}, {"q/", ""}, {"p/a", "x"}},
             .run =
                 [](Calls& c) {
                     c.RenameNoReplace("p/a", "q/a");
                     // The move changes two folders and only q is synced, so the old name is still
                     // possible. The file is expected under exactly one name: not under both, and
                     // not lost.
                     c.SyncFolder("q");
                 },
             .states = {{{"p/", ""}, {"q/", ""}, {"p/a", "x"}}, {{"p/", ""}, {"q/", ""}, {"q/a", "x"}}},
             .torn = 0},
            {.name = "a file moved between folders, both synced, is under the new name",
             .before = {{"p/", ""}, {"q/", ""}, {"p/a", "x"}},
             .run =
                 [](Calls& c) {
                     c.RenameNoReplace("p/a", "q/a");
                     c.SyncFolder("q");
                     // With the folder that lost the name synced too, the old place is ruled out.
                     c.SyncFolder("p");
                 },
             .states = {{{"p/", ""}, {"q/", ""}, {"q/a", "x"}}},
             .torn = 0},
            {.name = "an empty folder removed, its parent not synced, stays or goes",
             .before = {{"d/", ""}, {"a", "x"}},
             .run = [](Calls& c) { EXPECT_EQ(c.fs.RemoveFolder(c.Path("d").c_str()), 0); },
             .states = {{{"d/", ""}, {"a", "x"}}, {{"a", "x"}}},
             .torn = 0},
};

// Flattens a state into the form the cases are written in: folders get a trailing slash so that
// they cannot be taken for empty files, and of each file entry only the bytes are compared.
Disk DiskOf(const PowerCutFileSystem::DiskState& state) {
    Disk disk;
    for (const auto& [path, node] : state.folders) disk[path + "/"] = "";
    for (const auto& [path, file] : state.files) disk[path] = file.second;
    return disk;
}

class PowerCutFileSystemTest : public ::testing::TestWithParam<Case> {};

// Lays out the starting disk, records the case's calls between Begin and End, then compares the
// states offered after the last step with the expected set.
TEST_P(PowerCutFileSystemTest, ACutAfterTheCallsLeavesExactlyTheseDisks) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    for (const auto& [name, bytes] : c.before) {  // a folder before what it holds
        // Map keys are sorted, and "t/" is a prefix of "t/a", so it comes first. The stream does
        // not create folders, so a case has to list each folder it uses.
        if (name.ends_with('/'))
            std::filesystem::create_directories(root + "/" + name);
        else
            std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    }
    PowerCutFileSystem fs(root);
    // Whatever is in the folder by now counts as already on the disk; the files must be laid out
    // before this call.
    fs.Begin();
    Calls calls{fs, root};
    c.run(calls);
    fs.End();

    std::set<Disk> states;
    int torn = 0;
    for (const auto& state : fs.StatesAt(fs.Steps())) {
        // The set would silently merge a repeated state, so repeats are caught at the insertion;
        // otherwise they would show only in the torn count, if at all.
        EXPECT_TRUE(states.insert(DiskOf(state)).second) << "a state given twice";
        torn += state.torn;
    }
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(torn, c.torn);
    // Before any call, the disk as it began, and only that.
    const auto start = fs.StatesAt(0);
    // Must stop the test when it fails, because the next line reads start[0].
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(DiskOf(start[0]), c.before);
}

// Puts each state back into the real folder and checks that the file there has the state's bytes
// and is still the same file by inode and device number.
TEST(PowerCutFileSystem, AMaterializedStateIsOnTheDiskWithItsFilesIdentities) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::ofstream(root + "/a", std::ios::binary) << "viejo";
    PowerCutFileSystem fs(root);
    fs.Begin();
    struct stat before {};
    ASSERT_EQ(fs.Stat((root + "/a").c_str(), &before), 0);
    const int fd = fs.Open((root + "/a").c_str(), O_RDWR | O_CLOEXEC, 0);
    // Both words are five bytes long, so only the content changes. The write is left unsynced so
    // that old and new bytes both remain possible.
    ASSERT_EQ(fs.PWrite(fd, "nuevo", 5, 0), 5);
    fs.Close(fd);
    fs.End();
    for (const auto& state : fs.StatesAt(fs.Steps())) {
        // States are laid over one another in the same folder, so each call must also replace what
        // the one before it left.
        fs.Materialize(state);
        std::ifstream in(root + "/a", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, state.files.at("a").second);
        struct stat after {};
        ASSERT_EQ(fs.Stat((root + "/a").c_str(), &after), 0);
        // A file deleted and created again could get another inode number, and a program that
        // recognises its files by inode would then take it for a different one.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file to the program";
        EXPECT_EQ(after.st_dev, before.st_dev);
    }
}

// Test names may hold only letters, digits and underscores, and the case names have spaces and
// commas, so the index is used: the first entry runs as case0.
INSTANTIATE_TEST_SUITE_P(Calls, PowerCutFileSystemTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace

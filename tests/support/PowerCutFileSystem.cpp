/*
 * Simulates what a disk may hold after a power cut. Calls act on real files under the root, while
 * successful changes are recorded as steps that name files and folders by node number instead of
 * path or inode. Begin captures the starting state; StatesAt then splits the steps before a cut
 * into durable and still pending ones, and Build makes a disk state for each chosen mix of pending
 * steps that landed. Contents become durable by a sync of the file, names by a sync of their
 * folder. Materialize puts one such state back under the root, where Begin can start a new
 * recording.
 */
#include "support/PowerCutFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A torn write is cut at multiples of this size in the file: the part of a write within one sector
// lands whole or not at all.
constexpr std::int64_t Sector = 512;
// Reported as the device of files that have a node. With the node as inode number, a file keeps
// its identity for callers even after Materialize has recreated it under another real inode.
constexpr dev_t SimulatedDevice = 0x5EC7;

// "a/b/c" gives "a/b" and "c"; "c" alone gives an empty folder, which stands for the root.
std::pair<std::string, std::string> Split(const std::string& relative) {
    const std::size_t slash = relative.find_last_of('/');
    if (slash == std::string::npos) return {"", relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// A file that cannot be opened reads as empty.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

PowerCutFileSystem::PowerCutFileSystem(std::string root) : root_(std::move(root)) {}

// Two states have the same key only if names, nodes and contents agree. Paths cannot contain a
// NUL, so it ends them without ambiguity; contents can, so their length goes first. The torn flag
// is not part of the key.
std::string PowerCutFileSystem::DiskState::Key() const {
    std::string key;
    for (const auto& [path, node] : folders) key += "D" + path + '\0' + std::to_string(node) + '\0';
    for (const auto& [path, file] : files)
        key += "F" + path + '\0' + std::to_string(file.first) + '\0' + std::to_string(file.second.size()) + '\0' +
               file.second;
    return key;
}

// Compares text only and resolves neither links nor "..". The root itself counts, with an empty
// relative path. When the result is false, `relative` keeps its old value.
bool PowerCutFileSystem::Under(const char* path, std::string& relative) const {
    const std::string p(path);
    if (p == root_) {
        relative.clear();
        return true;
    }
    // The slash is required so that with root "/tmp/a" the path "/tmp/ab" is not taken as inside.
    if (p.size() > root_.size() && p.compare(0, root_.size(), root_) == 0 && p[root_.size()] == '/') {
        relative = p.substr(root_.size() + 1);
        return true;
    }
    return false;
}

// Replaces any node the same device and inode had before. The system reuses the inodes of deleted
// files, and a new file must not inherit the steps of an old one.
int PowerCutFileSystem::NewNode(const struct stat& real) {
    const int node = nextNode_++;
    nodes_[{static_cast<std::uint64_t>(real.st_dev), static_cast<std::uint64_t>(real.st_ino)}] = node;
    return node;
}

// Returns 0 for a path that is missing, is not a regular file, or has no node yet; unlike FolderAt
// it never assigns one.
int PowerCutFileSystem::NodeAt(const std::string& realPath) {
    struct stat real {};
    if (::stat(realPath.c_str(), &real) != 0 || !S_ISREG(real.st_mode)) return 0;
    const auto it = nodes_.find({static_cast<std::uint64_t>(real.st_dev), static_cast<std::uint64_t>(real.st_ino)});
    return it == nodes_.end() ? 0 : it->second;
}

// Gives the node of a folder, registering it first if it is unknown; 0 if there is no such folder.
// An unknown parent is registered by the recursion, which ends at the root.
int PowerCutFileSystem::FolderAt(const std::string& relative) {
    const std::string real = relative.empty() ? root_ : root_ + "/" + relative;
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
    const auto it = nodes_.find({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    // Being known is not enough: an inode that last belonged to a file and now belongs to a folder
    // needs a new node.
    if (it != nodes_.end() && folderNodes_.count(it->second)) return it->second;
    // Made behind the simulator's back: part of the starting state.
    const int node = NewNode(info);
    folderNodes_.insert(node);
    if (relative.empty()) {
        rootNode_ = node;
    } else {
        const auto [folder, name] = Split(relative);
        startEntries_[FolderAt(folder)][name] = node;
    }
    return node;
}

// Works from what is on disk now, so a rename has to ask before it moves the entry.
int PowerCutFileSystem::EntryAt(const std::string& relative) {
    struct stat info {};
    const std::string real = root_ + "/" + relative;
    if (::stat(real.c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? FolderAt(relative) : NodeAt(real);
}

// Descriptors opened outside the root, on folders or on nameless files have no node and give 0;
// calls on them leave no step.
int PowerCutFileSystem::NodeOf(int fd) {
    const auto it = fdNodes_.find(fd);
    return it == fdNodes_.end() ? 0 : it->second;
}

void PowerCutFileSystem::Virtualize(struct stat* info, int node) const {
    info->st_dev = SimulatedDevice;
    info->st_ino = static_cast<ino_t>(node);
}

// Starts a new recording from what is under the root now. The node numbers are kept, so a file
// seen before, or put back by Materialize, is still the same file in the new recording.
void PowerCutFileSystem::Begin() {
    recording_ = true;
    log_.clear();
    startContent_.clear();
    startEntries_.clear();
    rootNode_ = FolderAt("");
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        std::string relative;
        Under(entry.path().c_str(), relative);
        const auto [folder, name] = Split(relative);
        if (entry.is_directory() && !entry.is_symlink()) {
            // Written even though FolderAt enters unknown folders itself: for a folder that
            // already has a node it adds nothing, and startEntries_ has just been cleared.
            startEntries_[FolderAt(folder)][name] = FolderAt(relative);
        } else if (entry.is_regular_file() && !entry.is_symlink()) {
            struct stat real {};
            ::stat(entry.path().c_str(), &real);
            int node = NodeAt(entry.path());
            // A file with two hard links gets its node at the first name and is found by it at the
            // second, so both names share one content.
            if (node == 0) node = NewNode(real);
            startContent_[node] = ReadWhole(entry.path());
            startEntries_[FolderAt(folder)][name] = node;
        }
    }
}

int PowerCutFileSystem::Open(const char* path, int flags, mode_t mode) {
    std::string relative;
    const bool under = Under(path, relative);
    struct stat before {};
    // Has to be asked before the real open, which does not tell whether O_CREAT made the file.
    // Without O_CREAT, or outside the root, the file counts as existing and no Create step
    // follows.
    const bool existed = !(under && (flags & O_CREAT)) || ::stat(path, &before) == 0;
    const int fd = FileSystem::Open(path, flags, mode);
    // A file without a name (O_TMPFILE) goes with the process: no disk a
    // power cut leaves holds it.
    if (fd < 0 || !under || (flags & O_TMPFILE) == O_TMPFILE) return fd;
    struct stat real {};
    ::fstat(fd, &real);
    if (!S_ISREG(real.st_mode)) return fd;
    const auto [folder, name] = Split(relative);
    int node = 0;
    // The creation is a step on the parent folder, not on the file: syncing the file alone does
    // not make its name durable.
    if (!existed) {
        node = NewNode(real);
        Step step{Kind::Create};
        step.node = node;
        step.folder = FolderAt(folder);
        step.name = name;
        Record(step);
    } else {
        const auto it = nodes_.find({static_cast<std::uint64_t>(real.st_dev), static_cast<std::uint64_t>(real.st_ino)});
        if (it != nodes_.end()) {
            node = it->second;
        } else {
            // Made behind the simulator's back: part of the starting state.
            node = NewNode(real);
            startContent_[node] = ReadWhole(path);
            startEntries_[FolderAt(folder)][name] = node;
        }
    }
    // Separate from the Create step: this one concerns the content and waits for the file's sync,
    // so a cut can keep either without the other.
    if (flags & O_TRUNC) {
        Step step{Kind::Truncate};
        step.node = node;
        Record(step);
    }
    fdNodes_[fd] = node;
    return fd;
}

int PowerCutFileSystem::Close(int fd) {
    // Forgotten because the system may give the same number to the next file opened. Closing
    // records no step, since it makes nothing durable.
    fdNodes_.erase(fd);
    return FileSystem::Close(fd);
}

ssize_t PowerCutFileSystem::PWrite(int fd, const void* buffer, size_t size, off_t offset) {
    const ssize_t wrote = FileSystem::PWrite(fd, buffer, size, offset);
    const int node = NodeOf(fd);
    // Only the bytes really written are recorded, so a short write leaves a short step and a
    // failed one leaves none.
    if (wrote > 0 && node != 0) {
        Step step{Kind::Write};
        step.node = node;
        step.offset = offset;
        step.bytes.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(wrote));
        Record(step);
    }
    return wrote;
}

int PowerCutFileSystem::FTruncate(int fd, off_t length) {
    const int result = FileSystem::FTruncate(fd, length);
    const int node = NodeOf(fd);
    if (result == 0 && node != 0) {
        Step step{Kind::Truncate};
        step.node = node;
        // For a Truncate step the offset holds the new length, which may also be larger than the
        // old one.
        step.offset = length;
        Record(step);
    }
    return result;
}

int PowerCutFileSystem::FStat(int fd, struct stat* info) {
    const int result = FileSystem::FStat(fd, info);
    const int node = NodeOf(fd);
    if (result == 0 && node != 0) Virtualize(info, node);
    return result;
}

int PowerCutFileSystem::Stat(const char* path, struct stat* info) {
    const int result = FileSystem::Stat(path, info);
    std::string relative;
    // Only regular files get the simulated identity; folders keep their real device and inode.
    if (result == 0 && Under(path, relative) && S_ISREG(info->st_mode)) {
        if (const int node = NodeAt(path)) Virtualize(info, node);
    }
    return result;
}

// Removes a name and nothing else. The content stays with its node, so a state in which the
// removal did not land still shows the file whole. Call it after the real removal has succeeded;
// the parent folder must still be there to be looked up.
void PowerCutFileSystem::RecordRemoval(const std::string& relative) {
    const auto [folder, name] = Split(relative);
    Step step{Kind::Remove};
    step.folder = FolderAt(folder);
    step.name = name;
    Record(step);
}

int PowerCutFileSystem::Unlink(const char* path) {
    const int result = FileSystem::Unlink(path);
    std::string relative;
    if (result == 0 && Under(path, relative)) {
        RecordRemoval(relative);
    }
    return result;
}

int PowerCutFileSystem::Rename(const char* from, const char* to) {
    return RenameWith(from, to, [this](const char* f, const char* t) { return FileSystem::Rename(f, t); });
}

int PowerCutFileSystem::RenameNoReplace(const char* from, const char* to) {
    return RenameWith(from, to, [this](const char* f, const char* t) { return FileSystem::RenameNoReplace(f, t); });
}

// Shared by both kinds of rename, which differ only in the real call passed in. A step is recorded
// only when both ends lie under the root.
int PowerCutFileSystem::RenameWith(const char* from, const char* to,
                                   const std::function<int(const char*, const char*)>& rename) {
    std::string fromRelative, toRelative;
    const bool under = Under(from, fromRelative) && Under(to, toRelative) && !fromRelative.empty();
    // Looked up before the call, because afterwards the old name no longer leads to the entry.
    const int node = under ? EntryAt(fromRelative) : 0;
    const int result = rename(from, to);
    if (result == 0 && under) {
        // A folder moves with everything under it: its entries are its own,
        // whatever its name.
        const auto [toFolder, toName] = Split(toRelative);
        const auto [fromFolder, fromName] = Split(fromRelative);
        Step step{Kind::Rename};
        step.node = node;
        step.folder = FolderAt(toFolder);
        step.name = toName;
        step.fromFolder = FolderAt(fromFolder);
        step.fromName = fromName;
        Record(step);
    }
    return result;
}

// Makes no real sync. The fstat only checks the descriptor, so that a bad one fails with its
// errno; the recorded step is what makes the file durable in the simulation.
int PowerCutFileSystem::Sync(int fd) {
    struct stat real {};
    if (::fstat(fd, &real) != 0) return -1;
    if (const int node = NodeOf(fd)) {
        Step step{Kind::Sync};
        step.node = node;
        Record(step);
    }
    return 0;
}

// The data of every file seen is kept; names are not (a folder's sync keeps
// them), which asks no more of syncfs than every file system promises.
int PowerCutFileSystem::SyncFileSystem(int fd) {
    struct stat real {};
    if (::fstat(fd, &real) != 0) return -1;
    for (const auto& [identity, node] : nodes_) {
        if (folderNodes_.count(node)) continue;
        // One step per file, so a cut can fall between them and leave some files durable and
        // others pending.
        Step step{Kind::Sync};
        step.node = node;
        Record(step);
    }
    return 0;
}

int PowerCutFileSystem::SyncFolder(const char* path) {
    struct stat real {};
    if (::stat(path, &real) != 0) return -1;
    // Gives the error that opening a file as a folder would give.
    if (!S_ISDIR(real.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    std::string relative;
    // A folder outside the root succeeds without a step.
    if (Under(path, relative)) {
        Step step{Kind::SyncFolder};
        step.folder = FolderAt(relative);
        Record(step);
    }
    return 0;
}

int PowerCutFileSystem::MakeFolder(const char* path, mode_t mode) {
    const int result = FileSystem::MakeFolder(path, mode);
    std::string relative;
    struct stat real {};
    if (result == 0 && Under(path, relative) && !relative.empty() && ::stat(path, &real) == 0) {
        Step step{Kind::MakeFolder};
        step.node = NewNode(real);
        // Membership here is what makes Build descend into the node; without it the folder would
        // be listed as an empty file.
        folderNodes_.insert(step.node);
        const auto [folder, name] = Split(relative);
        step.folder = FolderAt(folder);
        step.name = name;
        Record(step);
    }
    return result;
}

int PowerCutFileSystem::RemoveFolder(const char* path) {
    std::string relative;
    struct stat real {};
    // The inode is read before the removal, since afterwards the path no longer leads to it.
    const bool under = Under(path, relative) && !relative.empty() && ::stat(path, &real) == 0;
    const int result = FileSystem::RemoveFolder(path);
    if (result == 0 && under) {
        // Its identity is not handed to whatever takes its inode next.
        nodes_.erase({static_cast<std::uint64_t>(real.st_dev), static_cast<std::uint64_t>(real.st_ino)});
        RecordRemoval(relative);
    }
    return result;
}

int PowerCutFileSystem::MakeUniqueFile(char* pattern, int flags) {
    const int fd = FileSystem::MakeUniqueFile(pattern, flags);
    std::string relative;
    // The name is taken from the pattern after the call, once the chosen characters are in place.
    if (fd < 0 || !Under(pattern, relative)) return fd;
    struct stat real {};
    ::fstat(fd, &real);
    Step step{Kind::Create};
    step.node = NewNode(real);
    const auto [folder, name] = Split(relative);
    step.folder = FolderAt(folder);
    step.name = name;
    Record(step);
    fdNodes_[fd] = step.node;
    return fd;
}

// A hint to start writing promises no durability, so there is nothing to record and it reports
// success.
int PowerCutFileSystem::StartWriteback(int, off_t, off_t) { return 0; }

namespace {

// Copies the part of a write that lies between `from` and `to`, both positions in the file and
// within the write. For 100 bytes at offset 500, the range 512 to 600 copies bytes 12 to 99 of the
// buffer. A shorter file is first extended with zeros, which also fills a gap before the write.
void ApplyWrite(std::string& content, std::int64_t offset, const std::string& bytes, std::int64_t from,
                std::int64_t to) {
    if (static_cast<std::int64_t>(content.size()) < to) content.resize(static_cast<std::size_t>(to), '\0');
    std::copy(bytes.begin() + (from - offset), bytes.begin() + (to - offset), content.begin() + from);
}

}  // namespace

// Applies one name step to the folder tables. Steps it builds on may not have landed, so erasing
// an absent name has no effect, and a rename sets the new name from its own node without needing
// the old entry.
void PowerCutFileSystem::ApplyName(std::map<int, Names>& names, const Step& step) {
    switch (step.kind) {
        case Kind::Create:
        case Kind::MakeFolder: names[step.folder][step.name] = step.node; break;
        case Kind::Remove: names[step.folder].erase(step.name); break;
        case Kind::Rename:
            // Erased before the new name is set, so a rename onto the same name keeps the entry.
            names[step.fromFolder].erase(step.fromName);
            names[step.folder][step.name] = step.node;
            break;
        default: break;
    }
}

// Makes the disk that results when the steps chosen by `landing` reached it on top of the durable
// state. The numbers in `landing` are positions in pendingData and pendingNames, which in turn
// hold positions in log_.
PowerCutFileSystem::DiskState PowerCutFileSystem::Build(const std::vector<int>& pendingData,
                                                        const std::vector<int>& pendingNames, const Landing& landing,
                                                        const std::map<int, std::string>& durable,
                                                        const std::map<int, Names>& entries) const {
    std::map<int, std::string> content = durable;
    std::vector<int> landed = landing.data;
    if (landing.torn >= 0) landed.push_back(landing.torn);
    // The torn step was appended last; sorting puts it back in log order, which decides what
    // overlapping writes and truncations leave.
    std::sort(landed.begin(), landed.end());
    for (const int i : landed) {
        const Step& step = log_[pendingData[i]];
        std::string& bytes = content[step.node];
        if (step.kind == Kind::Truncate) {
            bytes.resize(static_cast<std::size_t>(step.offset), '\0');
            continue;
        }
        const std::int64_t end = step.offset + static_cast<std::int64_t>(step.bytes.size());
        if (i != landing.torn) {
            ApplyWrite(bytes, step.offset, step.bytes, step.offset, end);
        } else if (landing.zeros) {
            // The new length reached the disk but the data did not: the added part reads as zeros
            // and the bytes already there stay.
            if (static_cast<std::int64_t>(bytes.size()) < end) bytes.resize(static_cast<std::size_t>(end), '\0');
        } else {
            const std::int64_t first = step.offset / Sector;
            for (std::size_t s = 0; s < landing.sectors.size(); ++s) {
                if (!landing.sectors[s]) continue;
                // Sectors count from the first one the write touches, and the outer ones are
                // clipped to it. For 600 bytes at offset 500 the pieces are 500 to 512, 512 to
                // 1024 and 1024 to 1100.
                const std::int64_t from = std::max(step.offset, (first + static_cast<std::int64_t>(s)) * Sector);
                const std::int64_t to = std::min(end, (first + static_cast<std::int64_t>(s) + 1) * Sector);
                ApplyWrite(bytes, step.offset, step.bytes, from, to);
            }
        }
    }

    // Names land independently of data, so a state may have a name without its content or content
    // without a name.
    auto names = entries;
    std::vector<int> landedNames = landing.names;
    std::sort(landedNames.begin(), landedNames.end());
    for (const int i : landedNames) ApplyName(names, log_[pendingNames[i]]);

    // What the root reaches, folder by folder.
    DiskState state;
    std::set<int> walked;
    const std::function<void(int, const std::string&)> walk = [&](int folder, const std::string& path) {
        const auto found = names.find(folder);
        // Each folder is entered once, so the walk ends even if the landed names form a loop. A
        // folder without a table of names is empty.
        if (!walked.insert(folder).second || found == names.end()) return;
        for (const auto& [name, node] : found->second) {
            const std::string entry = Join(path, name);
            if (folderNodes_.count(node)) {
                state.folders[entry] = node;
                walk(node, entry);
            } else {
                const auto it = content.find(node);
                // A name whose data never landed shows as an empty file.
                state.files[entry] = {node, it == content.end() ? std::string() : it->second};
            }
        }
    };
    walk(rootNode_, "");
    return state;
}

// Lists distinct states a cut after the first `steps` steps may leave; a number beyond the log
// takes the whole log. First the syncs are replayed, then selections of the pending steps are
// built.
std::vector<PowerCutFileSystem::DiskState> PowerCutFileSystem::StatesAt(std::size_t steps) const {
    // What the syncs up to the cut made durable, and what is still pending.
    std::map<int, std::string> durable = startContent_;
    auto entries = startEntries_;
    std::map<int, std::vector<int>> pendingByNode;
    std::map<int, std::vector<int>> pendingByFolder;
    for (std::size_t i = 0; i < steps && i < log_.size(); ++i) {
        const Step& step = log_[i];
        switch (step.kind) {
            case Kind::Write:
            case Kind::Truncate: pendingByNode[step.node].push_back(static_cast<int>(i)); break;
            case Kind::Sync: {
                // Apply the file's pending steps to its durable content.
                std::string& bytes = durable[step.node];
                // In log order, over what earlier syncs left. Steps of other files stay pending.
                for (const int j : pendingByNode[step.node]) {
                    const Step& w = log_[j];
                    if (w.kind == Kind::Truncate)
                        bytes.resize(static_cast<std::size_t>(w.offset), '\0');
                    else
                        ApplyWrite(bytes, w.offset, w.bytes, w.offset,
                                   w.offset + static_cast<std::int64_t>(w.bytes.size()));
                }
                pendingByNode[step.node].clear();
                break;
            }
            case Kind::SyncFolder: {
                for (const int j : pendingByFolder[step.folder]) {
                    const Step& n = log_[j];
                    // A name moved between two folders waits for the other one's sync too.
                    if (n.kind == Kind::Rename && n.fromFolder != n.folder) {
                        // The rename is listed under both folders. The first folder synced finds
                        // it still pending in the other, skips it and clears its own list; the
                        // second no longer finds it there and applies it.
                        const auto& other = pendingByFolder[n.folder == step.folder ? n.fromFolder : n.folder];
                        if (std::find(other.begin(), other.end(), j) != other.end()) continue;
                    }
                    ApplyName(entries, n);
                }
                pendingByFolder[step.folder].clear();
                break;
            }
            // The kinds left over change names; they wait under the folder that holds the name.
            default:
                pendingByFolder[step.folder].push_back(static_cast<int>(i));
                if (step.kind == Kind::Rename && step.fromFolder != step.folder)
                    pendingByFolder[step.fromFolder].push_back(static_cast<int>(i));
                break;
        }
    }
    std::vector<int> data;
    // A set, because a rename between two folders is pending in both lists but must count once.
    std::set<int> pendingNames;
    for (const auto& [node, list] : pendingByNode) data.insert(data.end(), list.begin(), list.end());
    for (const auto& [folder, list] : pendingByFolder) pendingNames.insert(list.begin(), list.end());
    // The lists were joined file by file; sorting restores the order in which the steps were made.
    std::sort(data.begin(), data.end());
    const std::vector<int> names(pendingNames.begin(), pendingNames.end());

    // The positions from `from` up to but not including `to`, leaving out `skip`; the default
    // skips none.
    const auto range = [](std::size_t from, std::size_t to, std::size_t skip = SIZE_MAX) {
        std::vector<int> r;
        for (std::size_t i = from; i < to; ++i)
            if (i != skip) r.push_back(static_cast<int>(i));
        return r;
    };
    const std::size_t n = data.size(), m = names.size();
    std::vector<Landing> dataLandings;
    const auto addData = [&](std::vector<int> landed) {
        Landing l;
        l.data = std::move(landed);
        dataLandings.push_back(l);
    };
    // Chooses which whole steps landed: none, all, each prefix, all but one, and one alone. For n
    // = 3 that gives {}, {0,1,2}, {0}, {0,1}, {1,2}, {0}, {0,2}, {1}, {0,1} and {2}. The number
    // grows with n and not with its power set; repeats drop out at the end.
    addData({});
    addData(range(0, n));
    for (std::size_t i = 1; i < n; ++i) addData(range(0, i));
    if (n > 1) {
        for (std::size_t i = 0; i < n; ++i) {
            addData(range(0, n, i));
            addData({static_cast<int>(i)});
        }
    }
    // Tears each pending write in turn, with the steps before it landed and those after it lost.
    for (std::size_t i = 0; i < n; ++i) {
        const Step& step = log_[data[i]];
        if (step.kind != Kind::Write) continue;
        const std::int64_t first = step.offset / Sector;
        // The position of the last byte, not the one after it: 1024 bytes at offset 0 end in
        // sector 1 and touch two sectors, not three. Recorded writes hold at least one byte.
        const std::int64_t last = (step.offset + static_cast<std::int64_t>(step.bytes.size()) - 1) / Sector;
        const std::size_t sectors = static_cast<std::size_t>(last - first + 1);
        std::vector<std::vector<bool>> masks;
        // Up to three sectors, each selection except none and all is tried: masks 1 to 6 for three
        // sectors, 1 and 2 for two. A write within one sector has no such mask.
        if (sectors <= 3) {
            for (unsigned mask = 1; mask + 1 < (1u << sectors); ++mask) {
                std::vector<bool> bits(sectors);
                for (std::size_t s = 0; s < sectors; ++s) bits[s] = mask & (1u << s);
                masks.push_back(bits);
            }
        } else {
            // Beyond three, only one sector alone and all but one: 8 masks for 4 sectors instead
            // of 14.
            for (std::size_t s = 0; s < sectors; ++s) {
                std::vector<bool> one(sectors, false), allBut(sectors, true);
                one[s] = true;
                allBut[s] = false;
                masks.push_back(one);
                masks.push_back(allBut);
            }
        }
        for (auto& bits : masks) {
            Landing l;
            l.data = range(0, i);
            l.torn = static_cast<int>(i);
            l.sectors = std::move(bits);
            dataLandings.push_back(l);
        }
        Landing zeros;
        zeros.data = range(0, i);
        zeros.torn = static_cast<int>(i);
        zeros.zeros = true;
        dataLandings.push_back(zeros);
    }

    std::vector<Landing> landings;
    // Pairs each choice of data with all pending names and with none. Without pending names the
    // two are the same, so one is enough.
    for (const Landing& d : dataLandings) {
        Landing all = d;
        all.names = range(0, m);
        landings.push_back(all);
        if (m > 0) landings.push_back(d);
    }
    // Partial choices of names, by prefix and by leaving one out, are tried only with all data or
    // no data, which keeps the number of states down.
    std::vector<std::vector<int>> nameChoices;
    for (std::size_t i = 1; i < m; ++i) nameChoices.push_back(range(0, i));
    if (m > 1)
        for (std::size_t i = 0; i < m; ++i) nameChoices.push_back(range(0, m, i));
    for (const auto& choice : nameChoices) {
        for (bool allData : {true, false}) {
            Landing l;
            if (allData) l.data = range(0, n);
            l.names = choice;
            landings.push_back(l);
        }
    }

    std::vector<DiskState> states;
    std::set<std::string> seen;
    for (const Landing& l : landings) {
        DiskState state = Build(data, names, l, durable, entries);
        // The key ignores this flag, so among equal states the one built first decides it.
        state.torn = l.torn >= 0;
        if (seen.insert(state.Key()).second) states.push_back(std::move(state));
    }
    return states;
}

// Replaces what is under the root with the given state. The log and the starting state are not
// touched, so StatesAt can still serve the old recording; call Begin to record from the new disk.
void PowerCutFileSystem::Materialize(const DiskState& state) {
    namespace fs = std::filesystem;
    // Empties the root without removing it, so the folder itself stays the same one.
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    // Only what is under root now has an identity: the root's and the state's.
    nodes_.clear();
    // Ties the real inode just created to the node the entry had before the cut, so later calls
    // recognise it.
    const auto remember = [this](const std::string& path, int node) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            nodes_[{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}] = node;
    };
    remember(root_, rootNode_);
    for (const auto& [folder, node] : state.folders) {  // in order: a folder before those in it
        fs::create_directories(root_ + "/" + folder);
        remember(root_ + "/" + folder, node);
    }
    for (const auto& [path, file] : state.files) {
        const std::string real = root_ + "/" + path;
        // Uses the system call directly, not this class's Open, so that rebuilding the disk
        // records no steps.
        const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        if (!file.second.empty() && ::write(fd, file.second.data(), file.second.size()) < 0) {
            ::close(fd);
            continue;
        }
        struct stat info {};
        ::fstat(fd, &info);
        nodes_[{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}] = file.first;
        ::close(fd);
    }
    // Descriptors opened before the cut must not lead to nodes any more; they are forgotten here,
    // not closed.
    fdNodes_.clear();
}

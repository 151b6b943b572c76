#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "data/FileSystem.h"

// A power-cut simulator on the file-system seam. It passes every call to the
// real file system (so the program runs as usual in a folder of its own) and
// records each change the program makes under `root`: writes, truncations,
// syncs of a file, names created, renamed or removed, folders made, renamed
// or removed, syncs of a folder. From that record it builds the states the
// disk could be left in by a power cut after any number of those steps:
//
// - what a sync covered is kept: a file's writes and truncations before its
//   sync; a folder's new, renamed and removed names before the folder's sync
//   (a name moved from one folder to another once both folders are synced);
// - a folder renamed takes what it holds along: it is one name step, and
//   the folder comes back under its old name or its new one, never both;
// - everything else may be kept or lost, in any order. Not every subset is
//   built, only a bounded sample of them: none and all of them, every prefix
//   in the order they were made, every one of them lost alone, every one of
//   them kept alone, and each write torn at 512-byte sector boundaries (with
//   the writes before it kept): every proper subset of its sectors when it
//   touches at most three, otherwise each sector alone and all but each
//   sector, and, for a write past the end of the file, the new size with
//   none of its bytes. Names are varied the same way (none, all, every
//   prefix, every one lost alone) with the data kept whole or lost whole.
//
// Syncs are not passed on: the simulator decides what they made durable.
// Files keep their identity across the states: the device and inode the
// program sees (through FStat and Stat) are the simulator's own, so that a
// file rebuilt from a state is the same file to the program. Folders have
// an identity too (the simulator's own), which a rename keeps.
class PowerCutFileSystem : public FileSystem {
public:
    explicit PowerCutFileSystem(std::string root);

    // Takes what is under root now as the synced starting state; forgets
    // the record.
    void Begin();
    // Stops recording: the calls go on passing through, with the files'
    // identities, but add nothing to the record.
    void End() { recording_ = false; }
    std::size_t Steps() const { return log_.size(); }

    // A disk left by a power cut: folders and files under root, by path
    // relative to it (a file with its identity and bytes).
    struct DiskState {
        std::map<std::string, int> folders;  // path -> the folder's identity
        std::map<std::string, std::pair<int, std::string>> files;
        // Built from a write that landed in part (some of its sectors, or
        // only the file's new size), and unlike every state before it.
        bool torn = false;
        std::string Key() const;  // the folders and files, not how they came
    };
    // The distinct states a cut after `steps` recorded steps can leave.
    std::vector<DiskState> StatesAt(std::size_t steps) const;
    // Empties root and writes `state` there; its files keep their identities.
    // The record is kept.
    void Materialize(const DiskState& state);

    int Open(const char* path, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset) override;
    int FTruncate(int fd, off_t length) override;
    int FStat(int fd, struct stat* info) override;
    int Stat(const char* path, struct stat* info) override;
    int Unlink(const char* path) override;
    int Rename(const char* from, const char* to) override;
    int Sync(int fd) override;
    int SyncFolder(const char* path) override;
    int SyncFileSystem(int fd) override;
    int MakeFolder(const char* path, mode_t mode) override;
    int RemoveFolder(const char* path) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int MakeUniqueFile(char* pattern, int flags) override;
    int StartWriteback(int fd, off_t offset, off_t length) override;

private:
    enum class Kind { Write, Truncate, Sync, SyncFolder, Create, Remove, Rename, MakeFolder };
    // A folder's names: name -> the file or folder it names.
    using Names = std::map<std::string, int>;
    struct Step {
        Kind kind;
        int node = 0;    // the file written, truncated, synced, created; the file or folder renamed; the folder made
        int folder = 0;  // the folder whose entry changes or that is synced (the new name's for a rename)
        std::string name{};  // the entry (the new name for a rename)
        int fromFolder = 0;
        std::string fromName{};
        std::int64_t offset = 0;  // write offset, or truncation length
        std::string bytes{};
    };
    // How one pending write lands: whole, not at all, or these sectors only
    // (or, with `zeros`, only the file's new size).
    struct Landing {
        std::vector<int> data;  // indexes into the pending data steps, landed whole
        int torn = -1;          // a pending data step landed in part
        std::vector<bool> sectors;
        bool zeros = false;
        std::vector<int> names;  // indexes into the pending name steps
    };

    bool Under(const char* path, std::string& relative) const;
    int NodeOf(int fd);
    int NodeAt(const std::string& realPath);
    int NewNode(const struct stat& real);
    // The folder at `relative` (under root); one not seen before is taken
    // as part of the starting state. 0 when there is no folder there.
    int FolderAt(const std::string& relative);
    // The file or folder at `relative`, 0 when unknown.
    int EntryAt(const std::string& relative);
    void Virtualize(struct stat* info, int node) const;
    int RenameWith(const char* from, const char* to, const std::function<int(const char*, const char*)>& rename);
    static void ApplyName(std::map<int, Names>& names, const Step& step);
    DiskState Build(const std::vector<int>& pendingData, const std::vector<int>& pendingNames, const Landing& landing,
                    const std::map<int, std::string>& durable, const std::map<int, Names>& entries) const;

    // The name at `relative` removed from its folder (a file's or a folder's).
    void RecordRemoval(const std::string& relative);
    void Record(const Step& step) {
        if (recording_) log_.push_back(step);
    }

    std::string root_;
    bool recording_ = false;
    std::vector<Step> log_;
    // The synced starting state.
    std::map<int, std::string> startContent_;
    std::map<int, Names> startEntries_;                             // folder -> its names
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> nodes_;  // real (device, inode) -> node
    std::set<int> folderNodes_;                                     // the nodes that are folders
    int rootNode_ = 0;
    std::map<int, int> fdNodes_;
    int nextNode_ = 1;
};

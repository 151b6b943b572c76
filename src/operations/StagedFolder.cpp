/*
 * Makes a folder under a temporary name and gives it its final name in Commit. The constructor
 * refuses a taken name and creates the temporary folder beside the target; the caller fills it and
 * calls Commit, which syncs, renames and syncs the parent. The destructor deletes the temporary
 * folder unless the rename took place. Errors travel through errno to Fail.
 */
#include "operations/StagedFolder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>
#include "data/Errors.h"
#include "data/FileSystem.h"

namespace {

// Trailing slashes go first, so "/a/b/" gives "b" and not an empty name.
std::string BaseName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void Fail(const std::string& path) { throw EInOutError(InOutCodeFor(errno), path); }

}  // namespace

std::string ParentFolder(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/x" the slash is at 0 and substr would give an empty path, hence the root itself.
    return slash == 0 ? "/" : name.substr(0, slash);
}

bool RemoveTree(const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    // A path that is already gone counts as removed.
    if (fs.Stat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return fs.Unlink(path.c_str()) == 0;
    std::vector<std::string> names;
    bool removed = fs.ListFolder(path.c_str(), names);
    // The recursive call stands before &&, so one entry that fails does not stop the removal of
    // the others.
    for (const std::string& name : names) removed = RemoveTree(path + "/" + name) && removed;
    return fs.RemoveFolder(path.c_str()) == 0 && removed;
}

StagedFolder::StagedFolder(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    FileSystem& fs = CurrentFileSystem();
    struct stat info {};
    if (fs.Stat(path_.c_str(), &info) == 0) throw Exception(path_ + " ya existe");
    // Only ENOENT shows that the name is free; another error leaves that unknown, so nothing is
    // created.
    if (errno != ENOENT) Fail(path_);
    const std::string parent = ParentFolder(path_);
    // Target "/x/2026-11" in process 4242 tries "/x/.2026-11.tmp-4242" first, then 4243 if that
    // exists. Sharing the parent keeps the later rename within one folder.
    const std::string prefix = parent + "/." + BaseName(path_) + ".tmp-";
    // A name no other run is using: mkdir is the test, as mkostemp's open is.
    for (unsigned n = static_cast<unsigned>(::getpid());; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (fs.MakeFolder(candidate.c_str(), 0777) == 0) {
            staging_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST) Fail(candidate);
    }
}

StagedFolder::~StagedFolder() {
    if (!committed_ && !staging_.empty()) RemoveTree(staging_);
}

void StagedFolder::Commit() {
    FileSystem& fs = CurrentFileSystem();
    if (fs.SyncFolder(staging_.c_str()) != 0) Fail(staging_);
    // The name may have been taken since the constructor looked, so the rename itself has to
    // refuse an existing target.
    if (fs.RenameNoReplace(staging_.c_str(), path_.c_str()) != 0) {
        if (errno == EEXIST || errno == ENOTEMPTY) throw Exception(path_ + " ya existe");
        Fail(path_);
    }
    // From here the folder is at path_ and staging_ names nothing, so the destructor has no work
    // left.
    committed_ = true;
    // Its name is not durable: as every change here that fails at its last
    // step, it is taken back, so a failure leaves nothing.
    if (fs.SyncFolder(ParentFolder(path_).c_str()) != 0) {
        // RemoveTree makes calls that can overwrite errno; the error reported must be the sync's.
        const int error = errno;
        RemoveTree(path_);
        errno = error;
        Fail(ParentFolder(path_));
    }
}

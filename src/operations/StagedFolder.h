#pragma once
#include <string>

// A new folder that appears whole or not at all. It is built under a hidden
// temporary name in the same parent folder (".NAME.tmp-N"), and Commit()
// syncs it, renames it to its own name (never over anything of that name,
// a folder included) and syncs the parent. Until then a failure, or a
// Cancel, leaves nothing: the destructor removes the temporary folder and
// everything written in it. Every call goes through the file-system seam.
//
// Failures throw EInOutError naming the path whose call failed; a folder of
// the name that already exists is refused before anything is made
// (Exception "ya existe").
class StagedFolder {
public:
    explicit StagedFolder(std::string path);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // The temporary folder, where the contents are written.
    const std::string& Staging() const { return staging_; }
    const std::string& Path() const { return path_; }
    // Every file in it is synced by whoever wrote it; this makes the folder's
    // names durable and gives it its name.
    void Commit();

private:
    std::string path_;
    std::string staging_;
    bool committed_ = false;
};

// Removes `path` and everything under it through the file-system seam;
// false when anything could not be removed.
bool RemoveTree(const std::string& path);

// The folder a path is in ("." for a bare name).
std::string ParentFolder(const std::string& path);

/*
 * Runs file-system calls for real and kills the process with SIGKILL at the call whose number was
 * given to the constructor. The overrides go through Step, which counts them together, so the
 * number refers to the sequence of calls and not to one kind. PWrite alone looks at the count
 * beforehand, because a kill in mid-write has to replace the call rather than surround it.
 */
#pragma once
#include <csignal>
#include "data/FileSystem.h"

// Where a process is killed at its chosen file-system call.
enum class KillPoint { BeforeCall, AfterCall, MidWrite };

// The text after the switch serves a value outside the enumeration.
inline const char* NameOf(KillPoint point) {
    switch (point) {
        case KillPoint::BeforeCall: return "before";
        case KillPoint::AfterCall: return "after";
        case KillPoint::MidWrite: return "in the middle of";
    }
    return "?";
}

// The real file system, except that the process is killed (SIGKILL: no
// clean-up of any kind) at the chosen call. A kill "in the middle of" a call
// that is not a write comes before it.
class KillingFileSystem : public FileSystem {
    // Wraps one real call given as a lambda. The result is held in a variable so that the kill can
    // come between the finished call and the return to the caller.
    template <typename Call>
    auto Step(Call call) -> decltype(call()) {
        // Counting starts at 1, so a killAt_ of 0 never matches and the process runs to its end.
        const bool here = ++calls_ == killAt_;
        // MidWrite falls in here too: for calls other than PWrite it acts as BeforeCall.
        if (here && point_ != KillPoint::AfterCall) raise(SIGKILL);
        auto result = call();
        if (here) raise(SIGKILL);
        return result;
    }

public:
    KillingFileSystem(long killAt, KillPoint point) : killAt_(killAt), point_(point) {}

    int Open(const char* p, int f, mode_t m) override {
        return Step([&] { return FileSystem::Open(p, f, m); });
    }
    int Close(int fd) override {
        return Step([&] { return FileSystem::Close(fd); });
    }
    ssize_t PRead(int fd, void* b, size_t s, off_t o) override {
        return Step([&] { return FileSystem::PRead(fd, b, s, o); });
    }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override {
        // Step has not counted this call yet, hence the + 1.
        if (calls_ + 1 == killAt_ && point_ == KillPoint::MidWrite) {
            // The first half reaches the file: 256 bytes of 512, and none of a 1-byte write.
            FileSystem::PWrite(fd, b, s / 2, o);
            raise(SIGKILL);
        }
        return Step([&] { return FileSystem::PWrite(fd, b, s, o); });
    }
    int FTruncate(int fd, off_t l) override {
        return Step([&] { return FileSystem::FTruncate(fd, l); });
    }
    int FStat(int fd, struct stat* i) override {
        return Step([&] { return FileSystem::FStat(fd, i); });
    }
    int Stat(const char* p, struct stat* i) override {
        return Step([&] { return FileSystem::Stat(p, i); });
    }
    int Unlink(const char* p) override {
        return Step([&] { return FileSystem::Unlink(p); });
    }
    int Lock(int fd, int c, struct flock* l) override {
        return Step([&] { return FileSystem::Lock(fd, c, l); });
    }
    int Rename(const char* a, const char* b) override {
        return Step([&] { return FileSystem::Rename(a, b); });
    }
    int Sync(int fd) override {
        return Step([&] { return FileSystem::Sync(fd); });
    }
    int SyncFolder(const char* p) override {
        return Step([&] { return FileSystem::SyncFolder(p); });
    }
    int MakeFolder(const char* p, mode_t m) override {
        return Step([&] { return FileSystem::MakeFolder(p, m); });
    }
    int RemoveFolder(const char* p) override {
        return Step([&] { return FileSystem::RemoveFolder(p); });
    }
    int RenameNoReplace(const char* a, const char* b) override {
        return Step([&] { return FileSystem::RenameNoReplace(a, b); });
    }
    int MakeUniqueFile(char* p, int f) override {
        return Step([&] { return FileSystem::MakeUniqueFile(p, f); });
    }

private:
    long killAt_;
    KillPoint point_;
    long calls_ = 0;
};

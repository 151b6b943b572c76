#pragma once
#include <cstdint>
#include <string>

// Who makes a change, as its journal entry records it: enough to tell, on
// this computer, whether that process still runs, without trusting a lock
// that may not reach it (RecordJournal.h, J10).
struct ChangeWriter {
    std::string host;    // the computer's name
    std::string bootId;  // this start of the computer (/proc/sys/kernel/random/boot_id)
    std::int64_t pid = 0;
    std::uint64_t started = 0;  // the process's start, in clock ticks since boot
};

// This process, as a writer.
ChangeWriter ThisWriter();
std::string ThisHost();
std::string ThisBoot();
// When process `pid` started (clock ticks since boot), or 0 when it does not run.
std::uint64_t StartOf(std::int64_t pid);

// Whether the mount holding `path` passes byte-range locks on to the other
// computers that use it. Those that keep them on this computer: FUSE mounts
// of a remote folder (sshfs and the like), NFS mounted "nolock" or with
// "local_lock=", SMB mounted "nobrl". A local disk reaches only this
// computer, so its locks are all there is.
bool LocksReachOtherComputers(const std::string& path);

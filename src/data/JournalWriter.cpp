/*
 * Identifies the running process by host name, boot id, pid and start time, and judges from the
 * mount table whether file locks reach other computers. ThisWriter gathers the four values; the
 * start time tells a process from a later one that was given the same pid. The files under /proc
 * are read through CurrentFileSystem(). Failures raise no error: an unreadable boot id gives an
 * empty string, an unreadable stat line gives 0, and an unreadable mount table gives true.
 */
#include "data/JournalWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/FileSystem.h"
#include "data/Posix.h"

namespace {

std::string ReadSmallFile(const char* path) {
    Descriptor fd(CurrentFileSystem().Open(path, O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) return {};
    // A single read, so content past 1024 bytes is dropped; a missing file and an empty one both
    // give an empty string.
    char text[1024];
    const ssize_t got = CurrentFileSystem().PRead(fd.get(), text, sizeof text, 0);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
}

}  // namespace

std::string ThisHost() {
    char name[256] = {};
    // The last byte stays zero, so even a name that fills the buffer is terminated.
    gethostname(name, sizeof name - 1);
    return name;
}

std::string ThisBoot() {
    std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

// When process `pid` started (clock ticks since boot, field 22 of its
// /proc stat line), or 0 when it does not run.
std::uint64_t StartOf(std::int64_t pid) {
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The process name stands in parentheses and may itself hold blanks or ")", as in "7 (a) b) S
    // 1", so only the last ")" ends it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // After the name come the state (field 3) and then fields 4 to 22.
    std::size_t at = close + 1;
    for (int field = 3; field <= 22; ++field) {
        at = stat.find_first_not_of(' ', at);
        if (at == std::string::npos) return 0;
        if (field == 22) return std::strtoull(stat.c_str() + at, nullptr, 10);
        at = stat.find(' ', at);
        if (at == std::string::npos) return 0;
    }
    return 0;
}

ChangeWriter ThisWriter() {
    ChangeWriter writer;
    writer.host = ThisHost();
    writer.bootId = ThisBoot();
    writer.pid = getpid();
    // Ticks count from boot, so this value means something only together with `bootId`.
    writer.started = StartOf(writer.pid);
    return writer;
}

bool LocksReachOtherComputers(const std::string& path) {
    Descriptor fd(CurrentFileSystem().Open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) return true;  // nothing to go on: as on a local disk
    std::string table;
    char piece[65536];
    for (std::int64_t at = 0;;) {
        const ssize_t got = CurrentFileSystem().PRead(fd.get(), piece, sizeof piece, at);
        if (got <= 0) break;
        table.append(piece, static_cast<std::size_t>(got));
        at += got;
    }
    // The mount whose point is the longest that holds the path.
    std::string bestPoint, bestType, bestOptions;
    std::size_t lineStart = 0;
    while (lineStart < table.size()) {
        std::size_t lineEnd = table.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = table.size();
        const std::string line = table.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t next = std::min(line.find(' ', at), line.size());
            fields.push_back(line.substr(at, next - at));
            at = next + 1;
        }
        // The number of optional fields before "-" varies, so the type (dash + 1) and the file
        // system's options (dash + 3) are found from the dash.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
        std::string point;  // spaces and such come as octal escapes
        for (std::size_t i = 0; i < fields[4].size(); ++i) {
            // For example "\040" is octal for 32, a blank.
            if (fields[4][i] == '\\' && i + 3 < fields[4].size()) {
                point += static_cast<char>(std::strtol(fields[4].substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                point += fields[4][i];
            }
        }
        // The "/" check keeps "/mnt/a" from holding "/mnt/ab/x". Paths are compared as text, so
        // `path` must be absolute, with symbolic links already resolved.
        const bool holds =
            point == "/" || path == point ||
            (path.compare(0, point.size(), point) == 0 && path.size() > point.size() && path[point.size()] == '/');
        // With equal points the later line wins.
        if (holds && point.size() >= bestPoint.size()) {
            bestPoint = point;
            bestType = *(dash + 1);
            // Commas around both option lists let a search such as ",nolock," match whole options
            // only, even the first or last.
            bestOptions = "," + *(dash + 3) + "," + (fields.size() > 5 ? fields[5] : std::string()) + ",";
        }
    }
    auto has = [&](const char* option) { return bestOptions.find(option) != std::string::npos; };
    if (bestType.rfind("fuse.", 0) == 0 || bestType == "fuse") return false;
    // The prefix also takes in "nfs4". "local_lock=flock" is not tested for, since it leaves fcntl
    // locks with the server.
    if (bestType.rfind("nfs", 0) == 0)
        return !has(",nolock,") && !has(",local_lock=all,") && !has(",local_lock=posix,");
    if (bestType == "cifs" || bestType == "smb3") return !has(",nobrl,");
    return true;
}

#include "support/SparseDataFile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

const std::vector<std::int64_t>& WrappingRecordCounts() {
    static const std::vector<std::int64_t> counts = {
        6753400,          // 2 GiB: negative
        13506187,         // 4 GiB: record 0's byte 170
        20259279,         // the last of that band: just under 2 GiB into the file
        20259280,         // 6 GiB: negative
        27012373,         // 8 GiB: byte 22
        33765466,         // the last of that band
        33765467,         // 10 GiB: negative
        (1LL << 31) + 7,  // more records than 31 bits count: byte 2226
        (1LL << 32) + 5,  // and than 32
    };
    return counts;
}

bool MakeSparseDataFile(const std::string& path, std::int64_t records, const TEmpleado& first, const TEmpleado& last) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool made = ::pwrite(fd, &first, RecordSize, 0) == static_cast<ssize_t>(RecordSize) &&
                      ::pwrite(fd, &last, RecordSize, static_cast<off_t>((records - 1) * RecordSize)) ==
                          static_cast<ssize_t>(RecordSize);
    ::close(fd);
    return made;
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

TEmpleado RecordAt(const std::string& path, std::int64_t index) {
    TEmpleado record;
    std::memset(&record, 0xEE, sizeof record);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::pread(fd, &record, RecordSize, static_cast<off_t>(index * RecordSize)) !=
            static_cast<ssize_t>(RecordSize))
            std::memset(&record, 0xEE, sizeof record);
        ::close(fd);
    }
    return record;
}

::testing::AssertionResult NothingWrittenInside(const std::string& path, std::int64_t records, const TEmpleado& first,
                                                const TEmpleado& last) {
    const TEmpleado start = RecordAt(path, 0);
    if (std::memcmp(&start, &first, RecordSize) != 0) return ::testing::AssertionFailure() << "record 0 changed";
    const TEmpleado end = RecordAt(path, records - 1);
    if (std::memcmp(&end, &last, RecordSize) != 0)
        return ::testing::AssertionFailure() << "record " << records - 1 << " changed";
    // The hole is still a hole: the first data after record 0's block is the
    // last record's (a granule of 64 KiB covers any file system's blocks).
    constexpr off_t Granule = 64 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
    const off_t data = ::lseek(fd, Granule, SEEK_DATA);
    ::close(fd);
    const off_t lastRecord = static_cast<off_t>((records - 1) * RecordSize);
    if (data >= 0 && data < lastRecord - Granule)
        return ::testing::AssertionFailure() << "data written at byte " << data << ", inside the file";
    return ::testing::AssertionSuccess();
}

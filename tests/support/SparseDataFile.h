#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "data/TEmpleado.h"

// Data files of any size in no time: a sparse file of `records` records
// whose first and last are written and whose middle is a hole, and the
// checks that a command wrote nothing inside it, read without reading the
// hole (the file system tells where data lies).

// Record counts whose 318-byte positions, multiplied in 32 bits, wrap round:
// to a negative number (2 to 4 GiB, 6 to 8, 10 to 12) or to a small positive
// one inside the file (4 to 6 GiB, 8 to 10), at both ends of each band, and
// counts past 32 bits themselves.
const std::vector<std::int64_t>& WrappingRecordCounts();

// False where the file system cannot hold such a file.
bool MakeSparseDataFile(const std::string& path, std::int64_t records, const TEmpleado& first, const TEmpleado& last);

// The file still starts with `first`, still has `last` as record
// `records - 1`, and holds no data anywhere in between.
::testing::AssertionResult NothingWrittenInside(const std::string& path, std::int64_t records, const TEmpleado& first,
                                                const TEmpleado& last);

std::int64_t FileSizeOf(const std::string& path);
// Record `index` of the file as it is on the disk.
TEmpleado RecordAt(const std::string& path, std::int64_t index);

#pragma once
#include <cstdint>
#include <functional>
#include "data/RecordFile.h"

// Gives the next record to append into its argument, or false at the end.
using RecordSource = std::function<bool(TEmpleado&)>;

// The one place where the import writes the data file: appends every record
// `next` gives at the end of `file` (open, and so locked), all or nothing.
// Returns once the records are on the disk; on any failure the file is cut
// back to its old end before the error goes on. Returns how many were added.
std::int64_t AppendImportedRecords(TRecordFile& file, const RecordSource& next);

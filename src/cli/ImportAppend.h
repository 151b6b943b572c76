#pragma once
#include <cstdint>
#include <functional>
#include "data/RecordFile.h"

// Gives the next record to append into its argument, or false at the end.
using ImportedRows = std::function<bool(TEmpleado&)>;

// The one place where the import writes the data file: appends the `count`
// records `next` gives at the end of `file` (open, and so locked), all or
// nothing, even across a power cut: through the data file's journal, as the
// window's add. `next` must then say it has no more; any failure (its own
// included) leaves the file as it was. Returns once the records are on
// stable storage.
void AppendImportedRecords(TRecordFile& file, std::int64_t count, const ImportedRows& next);

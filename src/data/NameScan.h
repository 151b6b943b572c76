#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "data/RecordFile.h"

// Reads every record of `file` (already reopened by the caller) into
// `buffer`, and runs `onMatch(index)` for each record whose Nombre has exactly
// the bytes of `name`. The last match wins; `buffer` ends holding the file's
// last record. Returns whether any record matched.
bool ScanByName(TRecordFile& file, TEmpleado& buffer, const std::string& name,
                const std::function<void(std::int64_t)>& onMatch);

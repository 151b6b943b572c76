#include "cli/ImportAppend.h"

std::int64_t AppendImportedRecords(TRecordFile& file, const RecordSource& next)
{
    const std::int32_t oldEnd = file.RecordCount();
    std::int64_t added = 0;
    try {
        file.Seek(oldEnd);
        TEmpleado record;
        while (next(record)) {
            file.WriteRecord(record);
            ++added;
            record = TEmpleado();
        }
        file.Sync();
    } catch (...) {
        // Nothing of a failed import stays: the file ends where it ended.
        try {
            file.Seek(oldEnd);
            file.Truncate();
            file.Sync();
        } catch (...) {
        }
        throw;
    }
    return added;
}

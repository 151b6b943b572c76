#include "cli/ImportAppend.h"
#include <stdexcept>

void AppendImportedRecords(TRecordFile& file, std::int64_t count, const ImportedRows& next) {
    // A source that ends early or goes on too long throws from `next`
    // itself; these catch a source that only answers.
    const auto give = [&](TEmpleado& record) {
        if (!next(record)) throw std::logic_error("the rows ended before the count checked");
    };
    const auto nothingMore = [&] {
        TEmpleado extra;
        if (next(extra)) throw std::logic_error("more rows than the count checked");
    };
    AppendRecordsDurably(file, count, give, nothingMore);
}

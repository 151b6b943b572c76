/*
 * Decides which file a command's failure is blamed on and passes that name to ReportFailure;
 * current_ starts at the object's own copy of the data file's name.
 */
#include "cli/CommandFailures.h"
#include <utility>
#include "cli/Commands.h"
#include "data/Errors.h"

CommandFailures::CommandFailures(std::string dataFile) : dataFile_(std::move(dataFile)), current_(&dataFile_) {}

std::string CommandFailures::FileOf(const std::exception& failure) const {
    if (const auto* io = dynamic_cast<const EInOutError*>(&failure); io && !io->Path.empty()) return io->Path;
    // Names are compared by text, not by address.
    return *current_ == dataFile_ ? witness_.FileOf(failure, dataFile_) : *current_;
}

int CommandFailures::Report(std::ostream& err, const std::exception& failure) const {
    return ReportFailure(err, FileOf(failure), failure);
}

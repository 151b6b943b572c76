#pragma once
#include <string>

// Opens (or creates) the file a command writes its result to, for writing,
// through the file-system seam, and cuts it to length 0 only once it is
// known not to be a data file in use: the data file the command reads (the
// same file under any name, links included) is refused, and so is a file
// that carries the record files' lock, one the window or another command
// holds open (code 32, as the window reports it). Throws EInOutError with
// the old run time's code, or Exception for the data file itself. Returns
// the descriptor. With `keep` the file's bytes are left for its writer (Qt's
// PDF writer opens it again) and the descriptor is closed: -1 is returned.
int OpenOutputFile(const std::string& path, const std::string& dataFile, bool keep = false);

#pragma once
#include <string>
#include <string_view>

// A PDF ends with its trailer's "%%EOF" (and perhaps a line break): one
// without it was cut off, as when the disk filled up under Qt's writer,
// which does not tell. Looks at the open file `fd` through the file-system
// seam; throws EInOutError (disk full) when it is not whole.
void RequireWholePdf(int fd);

// The PDF Qt's writer left at `path`, required whole, read through the seam;
// throws EInOutError naming `path`.
std::string ReadWholePdf(const char* path);
// A new file at `path` (never over an existing one) holding `pdf`, its data
// started on its way to the disk (not synced); through the seam, throwing
// EInOutError naming `path`.
void WriteNewPdf(const char* path, std::string_view pdf);
// Removes the file at `path` through the seam; throws EInOutError naming it.
void RemoveWrittenFile(const char* path);

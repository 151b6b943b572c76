#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "sheets/csv/CsvDialect.h"
#include "sheets/InputRows.h"
#include "sheets/SheetWriter.h"

// The files exportar writes and importar reads.
enum class SheetFormat { Csv, Xlsx, Ods };

// "csv", "xlsx", "ods" (any case); nullopt for anything else.
std::optional<SheetFormat> SheetFormatNamed(const std::string& name);
// By the file's extension (.xlsx, .ods, any case); CSV for any other.
SheetFormat SheetFormatOfPath(const std::string& path);

// The writer of a sheet in `format` into the output file the command opened:
// `fd`, already open and empty. CSV also goes to a pipe; the spreadsheets
// need a seekable file. `dialect` is CSV's only.
std::unique_ptr<SheetWriter> OpenSheetWriter(SheetFormat format, int fd, const CsvDialect& dialect);

// The rows of `path` in `format` (throws EInOutError when it cannot be
// opened, Exception when it is no file of that format).
std::unique_ptr<InputRows> OpenInputRows(SheetFormat format, const std::string& path);

// Why a file whose first bytes are `start` cannot be read as `format`
// ("formato no admitido: ...", saying what to save it as), or empty when
// nothing in them says so: an old binary Office file (.xls), a zip file
// taken for CSV, a binary file taken for CSV (a zero byte on its first line,
// outside UTF-16).
std::string FormatRefusal(std::string_view start, SheetFormat format);

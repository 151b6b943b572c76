/*
 * Picks the reader or writer for a sheet from its format, and the format from a name or a file
 * extension. Before a spreadsheet reader is made, the file's first bytes are checked, so that a
 * file of another kind fails with advice on how to save it instead of an error from inside the
 * reader. CSV input skips that check here and goes directly to its reader. The caller owns the
 * reader or writer it gets.
 */
#include "sheets/SheetFormat.h"

#include <fcntl.h>
#include <cerrno>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"

#include "sheets/csv/CsvRows.h"
#include "sheets/csv/CsvSheetWriter.h"
#include "sheets/ods/OdsRows.h"
#include "sheets/ods/OdsSheetWriter.h"
#include "sheets/xlsx/XlsxRows.h"
#include "sheets/xlsx/XlsxSheetWriter.h"

std::optional<SheetFormat> SheetFormatNamed(const std::string& name) {
    std::string lower = name;
    // Lowers ASCII letters alone, whatever the locale.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "csv") return SheetFormat::Csv;
    if (lower == "xlsx") return SheetFormat::Xlsx;
    if (lower == "ods") return SheetFormat::Ods;
    return std::nullopt;
}

SheetFormat SheetFormatOfPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "hojas.ods/datos" has no extension and
    // is CSV.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return SheetFormat::Csv;
    const std::optional<SheetFormat> format = SheetFormatNamed(path.substr(dot + 1));
    return format ? *format : SheetFormat::Csv;
}

std::unique_ptr<SheetWriter> OpenSheetWriter(SheetFormat format, int fd, const CsvDialect& dialect) {
    switch (format) {
        case SheetFormat::Xlsx: return std::make_unique<XlsxSheetWriter>(fd);
        case SheetFormat::Ods: return std::make_unique<OdsSheetWriter>(fd);
        case SheetFormat::Csv: break;
    }
    // CSV leaves the switch to end here, the one writer that takes the dialect.
    return std::make_unique<CsvSheetWriter>(fd, dialect);
}

namespace {

constexpr std::string_view SaveAs = "ábralo en la planilla y guárdelo como .xlsx, .ods o CSV";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The first bytes of a file to be read as a zip container (never a pipe).
std::string FirstBytesOf(const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeForPath(errno, path));
    char bytes[16];
    const ssize_t got = fs.PRead(fd, bytes, sizeof bytes, 0);
    // Kept before Close, which may change errno.
    const int error = errno;
    fs.Close(fd);
    if (got < 0) throw EInOutError(InOutCodeFor(error));
    // A short file gives fewer than 16 bytes and an empty one gives none; the comparisons with a
    // longer signature then simply fail.
    return std::string(bytes, static_cast<std::size_t>(got));
}

}  // namespace

std::string FormatRefusal(std::string_view start, SheetFormat format) {
    // The compound file of Office 97 to 2003: .xls, .doc...
    if (StartsWith(start, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return "formato no admitido: es un libro de Excel 97-2003 (.xls), que no se lee; " + std::string(SaveAs);
    // The test above holds for all three formats; those below are for CSV alone, since a zip start
    // is just what .xlsx and .ods files have.
    if (format != SheetFormat::Csv) return {};
    if (StartsWith(start, "PK\x03\x04"))
        return "formato no admitido: es un archivo zip (una planilla .xlsx u .ods con otro nombre, quizás), no un "
               "CSV; dele la extensión de su formato o use --formato xlsx u --formato ods";
    if (StartsWith(start, "%PDF-"))
        return "formato no admitido: es un PDF, no un CSV; guarde la planilla como CSV, .xlsx u .ods";
    // A zero byte on the first line: no header of text holds one (a zero
    // byte further on is a cell's problem, told with its place).
    if (start.substr(0, start.find_first_of("\r\n")).find('\0') != std::string_view::npos)
        return "formato no admitido: es un archivo binario, no un CSV; " + std::string(SaveAs);
    return {};
}

std::unique_ptr<InputRows> OpenInputRows(SheetFormat format, const std::string& path) {
    // FirstBytesOf opens and closes the file on its own, and the reader is then given the path
    // again. CSV is left out because its input may be a pipe, where bytes read here would be lost
    // to the reader.
    if (format != SheetFormat::Csv)
        if (const std::string refusal = FormatRefusal(FirstBytesOf(path), format); !refusal.empty())
            throw Exception(refusal);
    switch (format) {
        case SheetFormat::Xlsx: return std::make_unique<XlsxRows>(path);
        case SheetFormat::Ods: return std::make_unique<OdsRows>(path);
        case SheetFormat::Csv: break;
    }
    return std::make_unique<CsvRows>(path);
}

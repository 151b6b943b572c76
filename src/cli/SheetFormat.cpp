/*
 * Turns a format's name or a path's extension into a SheetFormat, and a SheetFormat into the
 * writer or the reader for it. CSV is what a path falls back to and what both factories build
 * after their switch; its writer alone takes the dialect.
 */
#include "cli/SheetFormat.h"

#include "cli/CsvRows.h"
#include "cli/CsvSheetWriter.h"
#include "cli/OdsRows.h"
#include "cli/OdsSheetWriter.h"
#include "cli/XlsxRows.h"
#include "cli/XlsxSheetWriter.h"

std::optional<SheetFormat> SheetFormatNamed(const std::string& name) {
    std::string lower = name;
    // Folded by hand, ASCII letters alone, so the locale has no say: "XLSX" matches.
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
    // A dot before the last slash is a folder's: in "datos.v2/empleados" the dot is at 5 and the
    // slash at 8, so the path has no extension.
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
    return std::make_unique<CsvSheetWriter>(fd, dialect);
}

std::unique_ptr<InputRows> OpenInputRows(SheetFormat format, const std::string& path) {
    switch (format) {
        case SheetFormat::Xlsx: return std::make_unique<XlsxRows>(path);
        case SheetFormat::Ods: return std::make_unique<OdsRows>(path);
        case SheetFormat::Csv: break;
    }
    return std::make_unique<CsvRows>(path);
}

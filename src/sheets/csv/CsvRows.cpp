/*
 * Feeds the rows of a CSV file from a CsvReader to the importer, adding what the reader does not
 * decide. Next() takes a row from the reader; its first call also checks the file's format, and
 * the first good row settles the encoding. The cells stay in the reader, so the accessors speak of
 * the row last read.
 */
#include "sheets/csv/CsvRows.h"

#include <fcntl.h>
#include <cerrno>
#include "sheets/SheetFormat.h"
#include "sheets/Utf8.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"

namespace {
int OpenForReading(const std::string& path) {
    const int fd = CurrentFileSystem().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw EInOutError(InOutCodeForPath(errno, path));
    return fd;
}
}  // namespace

// The descriptor is opened before the reader that uses it, following the order of the members. If
// opening throws, the destructor does not run and there is nothing to close.
CsvRows::CsvRows(const std::string& path) : fd_(OpenForReading(path)), reader_(fd_) {}

CsvRows::~CsvRows() { CurrentFileSystem().Close(fd_); }

InputRows::Result CsvRows::Next() {
    const CsvReader::Result result = reader_.Next();
    // A file of another format is refused before its bytes are taken for cells.
    if (!checked_) {
        checked_ = true;
        // UTF-16 is let through here because Unreadable() has its own message for it.
        if (!reader_.Utf16())
            if (const std::string refusal = FormatRefusal(reader_.FirstBytes(), SheetFormat::Csv); !refusal.empty())
                throw Exception(refusal);
    }
    // The header tells the encoding: UTF-8 with its mark, or when every cell
    // is UTF-8; else the Windows-1252 of spreadsheets on Windows.
    if (!headerRead_ && result == CsvReader::Result::Row) {
        headerRead_ = true;
        // One cell that is not UTF-8 settles it: "Año" with ñ as the single byte F1 is enough.
        // Later rows do not change the choice.
        if (!reader_.Utf8Mark())
            for (std::size_t i = 0; i < reader_.CellCount() && !windows1252_; ++i)
                windows1252_ = !IsUtf8(reader_.Cell(i));
    }
    switch (result) {
        case CsvReader::Result::Row: return Result::Row;
        case CsvReader::Result::End: return Result::End;
        case CsvReader::Result::Malformed: break;
    }
    return Result::Malformed;
}

std::string CsvRows::Unreadable() const {
    if (!reader_.Utf16()) return {};
    return "el archivo está en UTF-16, que no se lee; guárdelo como CSV en UTF-8 (o en Windows-1252)";
}

std::string CsvRows::Place(std::size_t i) const {
    const long line = i < reader_.CellCount() ? reader_.CellLine(i) : reader_.RowLine();
    return std::to_string(line) + ':' + std::to_string(i + 1);
}

std::string CsvRows::ProblemPlace() const {
    return std::to_string(reader_.ProblemPlace().line) + ':' + std::to_string(reader_.ProblemPlace().column);
}

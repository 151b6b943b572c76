#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The rows of a file to import, one at a time: a CSV file or the first sheet
// of a spreadsheet. Cells are UTF-8, except in a CSV file in Windows-1252.
class InputRows {
public:
    enum class Result { Row, End, Malformed };
    // What a cell holds, as the spreadsheet typed it. A CSV file has only texts.
    enum class CellKind {
        Text,
        Number,   // Cell() is its value, with a decimal point (no locale question)
        Date,     // Cell() is the date the sheet showed, as dd/mm/aaaa
        Boolean,  // Cell() is what the sheet showed (VERDADERO, TRUE, 1...)
        Refused,  // a cell whose shown value cannot be known; Cell() says why
    };

    virtual ~InputRows() = default;

    // The next row; Malformed when the file cannot be read as rows there
    // (ProblemPlace() and Problem() tell where and why). Throws EInOutError
    // when the file cannot be read.
    virtual Result Next() = 0;
    virtual std::size_t CellCount() const = 0;
    virtual std::string_view Cell(std::size_t i) const = 0;
    virtual CellKind Kind(std::size_t i) const = 0;
    bool IsNumber(std::size_t i) const { return Kind(i) == CellKind::Number; }
    // Where cell `i` (from 0, possibly past the row's last) is, for a
    // message after "FILE:": "14:8" (line and column of a CSV file) or "H14"
    // (a sheet's cell).
    virtual std::string Place(std::size_t i) const = 0;
    // Whether cells missing at a row's end are empty ones (a sheet stores
    // no empty cell), rather than a row too short (a CSV file).
    virtual bool MissingCellsAreEmpty() const = 0;
    virtual std::string ProblemPlace() const = 0;
    virtual const std::string& Problem() const = 0;

    // What importar asks of the file as a whole, whatever its format.
    // Why the file cannot be read at all once Next() was called (a CSV file
    // in UTF-16), or empty.
    virtual std::string Unreadable() const { return {}; }
    // Whether the text cells are Windows-1252 rather than UTF-8, told by the
    // header (only a CSV file may be).
    virtual bool CellsInWindows1252() const { return false; }
    // Where the header belongs: "1:1", "A1".
    virtual std::string FirstPlace() const = 0;
    // The decimal mark number cells written as text take when none of the
    // file's cells tells it, or 0 when the file has typed numbers and its
    // texts are read only with an unambiguous mark (a sheet).
    virtual char UsualDecimalMark() const { return 0; }
};

#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "sheets/DecimalMarks.h"
#include "sheets/InputRows.h"
#include "sheets/SheetWriter.h"
#include "data/ProgramState.h"

// The employee file as a spreadsheet: twelve columns for the fields, headed
// by the panel's captions in the panel's row order, then the five pay
// figures of the pay sheet.
constexpr std::size_t FieldColumns = 12;
constexpr std::size_t PayColumns = 5;

// The seventeen headings, UTF-8.
const std::vector<std::string>& EmployeeHeadings();

// Writes the header and one row per record.
class EmployeeRowWriter {
public:
    explicit EmployeeRowWriter(SheetWriter& sheet) : sheet_(sheet) {}
    void Header();
    // The row of `e`, its pay computed as the printed sheet computes it.
    // Returns false when the sheet could not compute the pay ("Floating
    // point overflow"): the pay cells are then left empty.
    bool Row(const TEmpleado& e);

private:
    SheetWriter& sheet_;
};

// What is wrong with one cell of the input (column from 1), in Spanish.
struct CellProblem {
    int column = 0;
    std::string reason;
};

// How the text cells of a file are encoded: UTF-8, or the Windows-1252 of
// spreadsheets on Windows (a CSV file only).
enum class TextEncoding { Utf8, Windows1252 };

// How a row's cells are read.
struct CellReading {
    TextEncoding encoding = TextEncoding::Utf8;
    // The decimal mark of number cells written as text: '.' or ',', or 0
    // while it is not known (only unambiguous marks are read then).
    char decimal = 0;
};

// A number cell with a decimal mark, met while the file's mark was not
// known: the file's mark, once known, decides whether it stands.
struct MarkedCell {
    int column = 0;
    MarkReading reading;
    std::string text;  // UTF-8
};

// Checks the header row, read in `encoding`. `columns` becomes the count the
// data rows must have: 12, or 17 when the pay columns come along (they are
// not read). Empty cells after the last heading do not count.
void CheckHeader(const InputRows& header, TextEncoding encoding, std::vector<CellProblem>& problems,
                 std::size_t& columns);

// Whether the row holds nothing but empty or blank cells (a row a
// spreadsheet left when it was cleared): such a row is skipped.
bool IsEmptyRow(const InputRows& row);

// Fills `record` (a fresh one) from a data row of `columns` cells (empty
// cells after them do not count), taking the texts and numbers as the panel
// takes them. Adds the row's problems: a wrong count of cells, a text of
// more than 40 characters, a character Windows-1252 cannot hold, a control
// character, a number the panel would refuse, one whose decimal mark is
// ambiguous or wrong, or one too large to store. With `undecided` and no
// known decimal mark, cells whose reading depends on the mark are read with
// their own and added there. The record is good only when no problem was added.
void RecordFromRow(const InputRows& row, std::size_t columns, const CellReading& reading, TEmpleado& record,
                   std::vector<CellProblem>& problems, std::vector<MarkedCell>* undecided = nullptr);

// Windows-1252 bytes as UTF-8, appended to `out`.
void AppendUtf8(std::string_view windows1252, std::string& out);

// «Caption» of a column (from 0) of the sheet.
std::string CaptionQuoted(std::size_t column);

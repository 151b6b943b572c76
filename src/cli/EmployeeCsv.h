#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "cli/Csv.h"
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
    explicit EmployeeRowWriter(CsvWriter& csv) : csv_(csv) {}
    void Header();
    // The row of `e`, its pay computed as the printed sheet computes it.
    // Returns false when the sheet could not compute the pay ("Floating
    // point overflow"): the pay cells are then left empty.
    bool Row(const TEmpleado& e);

private:
    CsvWriter& csv_;
    std::string text_;
};

// What is wrong with one cell of the input (column from 1), in Spanish.
struct CellProblem {
    int column = 0;
    std::string reason;
};

// Checks the header row. `columns` becomes the count the data rows must
// have: 12, or 17 when the pay columns come along (they are not read).
void CheckHeader(const CsvReader& header, std::vector<CellProblem>& problems, std::size_t& columns);

// Fills `record` (a fresh one) from a data row of `columns` cells, taking
// the texts and numbers as the panel takes them. Adds the row's problems:
// a wrong count of cells, a text of more than 40 characters, a character
// Windows-1252 cannot hold, a number the panel would refuse or one too large
// to store. The record is good only when none was added.
void RecordFromRow(const CsvReader& row, std::size_t columns, TEmpleado& record, std::vector<CellProblem>& problems);

// Windows-1252 bytes as UTF-8, appended to `out`.
void AppendUtf8(std::string_view windows1252, std::string& out);

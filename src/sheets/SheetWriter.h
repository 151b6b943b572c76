#pragma once
#include <string>
#include <string_view>
#include "data/Real48.h"

// Where exportar writes the employee sheet, cell after cell and row after
// row: a CSV file or a spreadsheet. Failures throw (EInOutError with the old
// run time's code where the system gave one).
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // A text cell, UTF-8.
    virtual void Text(std::string_view text) = 0;
    // A text cell in Windows-1252, as a record holds it: written as UTF-8.
    virtual void Windows1252Text(std::string_view bytes);
    // A stored number, exactly.
    virtual void Number(const Real48& number) = 0;
    // An amount of the pay sheet, to the cent as the sheet prints it.
    virtual void Money(Extended amount) = 0;
    // An amount already written to the cent ("-1234.56": "-", digits, "."
    // and two digits), of any size: a total of the printed amounts.
    virtual void ExactMoney(std::string_view cents) = 0;
    virtual void Empty() = 0;
    virtual void EndRow() = 0;
    // Everything is written out; nothing may follow.
    virtual void Finish() = 0;

private:
    std::string utf8_;  // kept from cell to cell
};

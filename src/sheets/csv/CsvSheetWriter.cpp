/*
 * Writes amounts and numbers as CSV cells, formatting them with a decimal point first and changing
 * the mark afterwards.
 */
#include "sheets/csv/CsvSheetWriter.h"

#include "sheets/NumberCells.h"

void CsvSheetWriter::NumberText(char* text, std::size_t length) {
    if (decimal_ == '.') {
        csv_.PlainCell(std::string_view(text, length));
        return;
    }
    // The mark is replaced in the caller's buffer, so the text passed must be writable; this is
    // why ExactMoney() copies its view first.
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == '.') text[i] = decimal_;
    csv_.Cell(std::string_view(text, length));
}

void CsvSheetWriter::Number(const Real48& number) {
    char cell[NumberCellSize];
    NumberText(cell, WriteShortestNumber(number, cell));
}

void CsvSheetWriter::ExactMoney(std::string_view cents) {
    std::string cell(cents);
    NumberText(cell.data(), cell.size());
}

void CsvSheetWriter::Money(Extended amount) {
    char cell[NumberCellSize];
    NumberText(cell, WriteMoney(amount, cell));
}

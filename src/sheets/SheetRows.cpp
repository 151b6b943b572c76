/*
 * Gives the spreadsheet readers cell names, cells made on demand and a test for an empty row.
 */
#include "sheets/SheetRows.h"

#include "sheets/CellNames.h"

std::string SheetRows::Place(std::size_t i) const { return CellName(i, row_); }

SheetRows::SheetCell& SheetRows::CellAt(std::size_t column) {
    // Growing may move the cells, so references from earlier calls then no longer hold.
    if (column >= cells_.size()) cells_.resize(column + 1);
    return cells_[column];
}

bool SheetRows::RowIsEmpty() const {
    for (const SheetCell& cell : cells_)
        if (!cell.text.empty()) return false;
    return true;
}

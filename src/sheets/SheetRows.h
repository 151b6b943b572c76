#pragma once
#include <string>
#include <vector>
#include "sheets/InputRows.h"

// What the readers of spreadsheets share: a row of cells, each a text or a
// typed number, named as the sheet names them (H14).
class SheetRows : public InputRows {
public:
    std::size_t CellCount() const override { return cells_.size(); }
    std::string_view Cell(std::size_t i) const override { return cells_[i].text; }
    CellKind Kind(std::size_t i) const override { return cells_[i].kind; }
    bool MissingCellsAreEmpty() const override { return true; }
    std::string Place(std::size_t i) const override;
    std::string ProblemPlace() const override { return problemPlace_; }
    const std::string& Problem() const override { return problem_; }
    std::string FirstPlace() const override { return "A1"; }

protected:
    struct SheetCell {
        std::string text;
        CellKind kind = CellKind::Text;
    };
    // The row's cells, kept from row to row.
    std::vector<SheetCell> cells_;
    std::size_t count_ = 0;
    long row_ = 0;  // the sheet's row number, from 1
    std::string problemPlace_;
    std::string problem_;

    SheetCell& CellAt(std::size_t column);
    bool RowIsEmpty() const;
};

#pragma once
#include <cstdint>
#include <string>
#include "sheets/SheetWriter.h"
#include "sheets/zip/ZipArchive.h"

// The sheet as an Office Open XML workbook (.xlsx), written at the open
// descriptor with our zip writer, a megabyte of the sheet's XML at a time:
// typed number cells (the amounts shown to the cent), inline text cells,
// one sheet named "Empleados".
class XlsxSheetWriter : public SheetWriter {
public:
    explicit XlsxSheetWriter(int fd);
    void Text(std::string_view text) override;
    void Number(const Real48& number) override;
    void Money(Extended amount) override;
    void ExactMoney(std::string_view cents) override;
    void Empty() override { ++column_; }
    void EndRow() override;
    void Finish() override;

private:
    // `<c r="B7"` for the current cell, the row started if it is its first.
    void StartCell();
    void NumberCell(std::string_view value, bool money);
    ZipWriter zip_;
    std::string sheet_;
    std::uint32_t row_ = 0;  // from 0
    std::uint32_t column_ = 0;
    bool rowStarted_ = false;
    char rowNumber_[12];  // row_ + 1, as the cell names write it
    std::size_t rowNumberSize_ = 0;
};

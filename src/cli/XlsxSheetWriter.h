#pragma once
#include <string>
#include "cli/SheetWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The sheet as an Office Open XML workbook (.xlsx), written by libxlsxwriter
// a row at a time (its constant-memory mode): typed number cells (the
// amounts shown to the cent), text cells, one sheet. The library writes the
// file by its name.
class XlsxSheetWriter : public SheetWriter {
public:
    explicit XlsxSheetWriter(const std::string& path);
    ~XlsxSheetWriter() override;
    void Text(std::string_view text) override;
    void Number(const Real48& number) override;
    void Money(Extended amount) override;
    void Empty() override { ++column_; }
    void EndRow() override;
    void Finish() override;

private:
    void Check(int error);
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* money_ = nullptr;
    std::uint32_t row_ = 0;
    std::uint16_t column_ = 0;
    std::string text_;
};

#pragma once
#include <string>
#include "sheets/SheetWriter.h"
#include "sheets/zip/ZipArchive.h"

// The sheet as an OpenDocument spreadsheet (.ods): typed number cells (the
// amounts shown to the cent by their style), text cells, one table.
class OdsSheetWriter : public SheetWriter {
public:
    explicit OdsSheetWriter(int fd);
    void Text(std::string_view text) override;
    void Number(const Real48& number) override;
    void Money(Extended amount) override;
    void ExactMoney(std::string_view cents) override;
    void Empty() override { row_ += "<table:table-cell/>"; }
    void EndRow() override;
    void Finish() override;

private:
    void Float(std::string_view value, const char* style);
    ZipWriter zip_;
    std::string row_;
    std::string content_;
};

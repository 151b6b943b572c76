#pragma once
#include <optional>
#include <string>
#include <vector>
#include "cli/SheetRows.h"
#include "cli/XmlScanner.h"
#include "cli/ZipArchive.h"

// The first sheet of an Office Open XML workbook (.xlsx), a row at a time:
// shared, inline and formula strings as text, numbers typed. Rows with no
// content are left out, and so are empty cells after a row's last.
class XlsxRows : public SheetRows {
public:
    explicit XlsxRows(const std::string& path);
    Result Next() override;

private:
    std::string FirstSheetPath();
    void ReadSharedStrings();

    ZipReader zip_;
    std::vector<std::string> shared_;
    std::optional<XmlScanner> xml_;  // the sheet's
    bool ended_ = false;
    // Kept from cell to cell.
    std::string type_;
    std::string value_;
    std::string attribute_;
};

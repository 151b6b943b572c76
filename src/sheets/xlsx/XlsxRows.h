#pragma once
#include <optional>
#include <string>
#include <vector>
#include "sheets/SheetDates.h"
#include "sheets/SheetRows.h"
#include "sheets/xml/XmlScanner.h"
#include "sheets/zip/ZipArchive.h"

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
    void ReadStyles();
    std::string_view Shared(std::size_t index) const;

    ZipReader zip_;
    // The shared strings one after the other, and where each ends.
    std::string sharedTexts_;
    std::vector<std::size_t> sharedEnds_;
    // What each cell style shows, by its index (a cell's s="3").
    std::vector<FormatShows> styleShows_;
    bool from1904_ = false;          // dates count from 1904-01-01
    std::optional<XmlScanner> xml_;  // the sheet's
    bool ended_ = false;
    // Kept from cell to cell.
    std::string type_;
    std::string value_;
    std::string attribute_;
    SheetCell cell_;
};

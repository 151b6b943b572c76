#pragma once
#include <memory>
#include <QXmlStreamReader>
#include "cli/SheetRows.h"
#include "cli/ZipArchive.h"

// The first table of an OpenDocument spreadsheet (.ods), a row at a time.
// Repeated rows and cells come out as often as they stand; rows with no
// content are left out, and so are empty cells after a row's last.
class OdsRows : public SheetRows {
public:
    explicit OdsRows(const std::string& path);
    Result Next() override;

private:
    bool ReadRow();  // false at the table's end
    void ReadCell(SheetCell& cell);
    void ReadParagraph(std::string& text);
    [[noreturn]] void Damaged();

    ZipReader zip_;
    std::unique_ptr<ZipEntryDevice> device_;
    QXmlStreamReader xml_;
    long repeatsLeft_ = 0;  // more copies of the row just given
    bool ended_ = false;
};

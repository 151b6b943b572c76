#pragma once
#include <memory>
#include <string>
#include <vector>
#include <QXmlStreamReader>
#include "cli/SheetRows.h"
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
    // The text of the <t> elements up to the end of the current element.
    std::string ReadText(QXmlStreamReader& xml);
    [[noreturn]] static void Damaged(const QXmlStreamReader& xml);

    ZipReader zip_;
    std::vector<std::string> shared_;
    std::unique_ptr<ZipEntryDevice> device_;
    QXmlStreamReader xml_;
    bool ended_ = false;
};

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "sheets/SheetRows.h"
#include "sheets/xml/XmlScanner.h"
#include "sheets/zip/ZipArchive.h"

// The first table of an OpenDocument spreadsheet (.ods), a row at a time.
// Repeated rows and cells come out as often as they stand; rows with no
// content are left out, and so are empty cells after a row's last.
class OdsRows : public SheetRows {
public:
    explicit OdsRows(const std::string& path);
    Result Next() override;

private:
    enum class Space { None, Table, Office, Text, Other };
    // The next token, the namespaces it declares or ends kept.
    XmlScanner::Token Step();
    void Skip();  // the rest of the element just started
    bool Is(Space space, std::string_view name) const;
    // The value of the attribute `name` in `space` of the element just started.
    bool Attribute(Space space, std::string_view name, std::string& value);
    long Repeats(std::string_view name);
    // The namespace of a prefix; a prefix not declared is refused.
    Space SpaceOf(std::string_view prefix, bool attribute);

    bool ReadRow();  // false at the table's end
    void ReadCell(SheetCell& cell);
    void ReadParagraph(std::string& text);

    ZipReader zip_;
    std::optional<XmlScanner> xml_;
    // The prefixes declared by the open elements, the latest last.
    struct Binding {
        std::string prefix;
        Space space;
        long depth;
    };
    std::vector<Binding> bindings_;
    std::vector<Binding> resolved_;  // the prefixes looked up since they last changed
    long depth_ = 0;
    Space elementSpace_ = Space::None;    // of the Start or End just read
    std::vector<Space> openSpaces_;       // of the open elements, the latest last
    std::vector<Space> attributeSpaces_;  // of the attributes of the Start just read
    long repeatsLeft_ = 0;                // more copies of the row just given
    bool ended_ = false;
    std::string value_;
    std::string type_;
    std::string formula_;
};

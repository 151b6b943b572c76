/*
 * Streams a one-sheet workbook into a zip package on an open descriptor. The constructor writes
 * the fixed parts from the constants below and opens the sheet's own entry last, so everything
 * written afterwards belongs to the sheet. Cell calls append XML to sheet_ and move column_ along;
 * EndRow moves row_ on and hands sheet_ to the zip once it is large enough. Cells must therefore
 * come left to right and rows top to bottom, each row ended by EndRow, with Finish called once at
 * the end.
 */
#include "sheets/xlsx/XlsxSheetWriter.h"

#include <cctype>
#include <charconv>
#include "sheets/NumberCells.h"
#include "data/Errors.h"

namespace {

// Each PartName is the name of an entry the constructor adds, with a leading slash; the two lists
// must change together. The .rels entries are covered by the extension default.
const char ContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";

// Targets here are relative to the package root.
const char PackageRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";

// The title in TitlesOfParts repeats the sheet name given in Workbook, and the counts say one
// worksheet; a renamed or added sheet has to be changed in both.
const char App[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
    "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
    "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
    "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>Empleados</vt:lpstr></vt:vector>"
    "</TitlesOfParts><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
    "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";

// An element with no properties: the part exists because ContentTypes and PackageRelationships
// both name it.
const char Core[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "</cp:coreProperties>";

// The sheet's r:id is looked up in WorkbookRelationships, where rId1 leads to
// worksheets/sheet1.xml.
const char Workbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Empleados\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// Targets are relative to xl/, the folder of the workbook part, so "styles.xml" is the entry
// xl/styles.xml.
const char WorkbookRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

// Style 1 is the amounts' number format "0.00" (the built-in format 2).
const char Styles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";

// Leaves worksheet and sheetData open for the rows; SheetEnd closes both.
const char SheetStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";

// The format fixes the order of a worksheet's children: pageMargins has to come after sheetData.
const char SheetEnd[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// A sheet has 1,048,576 rows.
constexpr std::uint32_t MaxRows = 1048576;
// A threshold rather than a limit: it is tested only when a row ends, so sheet_ can pass it by up
// to one row.
constexpr std::size_t WriteSize = 1 << 20;

// A cell's column letters: A to Z, AA to ZZ, AAA...
void AppendColumn(std::uint32_t column, std::string& out) {
    // Seven letters are enough for any 32-bit column number.
    char letters[8];
    std::size_t n = 0;
    // Base 26 without a zero digit, hence the c - 1 at each step, and last letter first. Column 27
    // gives c = 28: 27 % 26 = 1 is "B", then c = 27 / 26 = 1 is "A", and the loop below turns them
    // round into "AB".
    for (std::uint32_t c = column + 1; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0) out += letters[--n];
}

const char Hex[] = "0123456789ABCDEF";

// The text as XML character data. A control character XML cannot hold, and
// the carriage return a reader would take for a line end, are written as
// Excel writes them, _xHHHH_; so is the "_" of a text that would read as one.
void AppendEscaped(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '_':
                // The size test keeps text[i + 6] within the text. "_x0041_" comes out as
                // "_x005F_x0041_", which reads back as the seven characters typed and not as "A".
                if (i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
                    std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
                    std::isxdigit(static_cast<unsigned char>(text[i + 3])) &&
                    std::isxdigit(static_cast<unsigned char>(text[i + 4])) &&
                    std::isxdigit(static_cast<unsigned char>(text[i + 5])))
                    out += "_x005F_";
                else
                    out += '_';
                break;
            default:
                // Compared as unsigned: where char is signed, the bytes of a UTF-8 character are
                // negative and would otherwise be taken for control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    // The code is below 0x20, so its first two digits are always 00: a carriage
                    // return, 0x0D, becomes "_x000D_".
                    out += "_x00";
                    out += Hex[(c >> 4) & 0xF];
                    out += Hex[c & 0xF];
                    out += '_';
                } else {
                    out += c;
                }
        }
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

XlsxSheetWriter::XlsxSheetWriter(int fd) : zip_(fd) {
    zip_.Add("[Content_Types].xml", true);
    zip_.Write(ContentTypes);
    zip_.Add("_rels/.rels", true);
    zip_.Write(PackageRelationships);
    zip_.Add("docProps/app.xml", true);
    zip_.Write(App);
    zip_.Add("docProps/core.xml", true);
    zip_.Write(Core);
    zip_.Add("xl/workbook.xml", true);
    zip_.Write(Workbook);
    zip_.Add("xl/_rels/workbook.xml.rels", true);
    zip_.Write(WorkbookRelationships);
    zip_.Add("xl/styles.xml", true);
    zip_.Write(Styles);
    zip_.Add("xl/worksheets/sheet1.xml", true);
    sheet_ = SheetStart;
    // The extra 4096 bytes give the row that crosses the threshold room to finish without a
    // reallocation.
    sheet_.reserve(WriteSize + 4096);
}

// The row element is opened by the first cell that has content, so a row of empty cells leaves no
// XML. The cell's tag is left open after its name, for the caller to add attributes and the ">".
void XlsxSheetWriter::StartCell() {
    if (!rowStarted_) {
        // row_ counts from 0, so the last one accepted is 1048575, the sheet's row 1048576.
        if (row_ >= MaxRows) throw Exception("una hoja .xlsx tiene lugar para 1048575 empleados; use .ods o .csv");
        // to_chars writes no terminating NUL, hence the stored length. The digits are worked out
        // once per row and reused in each of its cell names.
        rowNumberSize_ = static_cast<std::size_t>(
            std::to_chars(rowNumber_, rowNumber_ + sizeof rowNumber_, row_ + 1).ptr - rowNumber_);
        sheet_ += "<row r=\"";
        sheet_.append(rowNumber_, rowNumberSize_);
        sheet_ += "\">";
        rowStarted_ = true;
    }
    // Every cell carries its name: the format lets a reader place a cell
    // without one after the previous, but common readers (Gnumeric) do not.
    sheet_ += "<c r=\"";
    AppendColumn(column_, sheet_);
    sheet_.append(rowNumber_, rowNumberSize_);
    sheet_ += '"';
}

void XlsxSheetWriter::Text(std::string_view text) {
    // An empty text writes no cell but still uses up its column, just as Empty() does; the test
    // also makes front() and back() valid.
    if (!text.empty()) {
        StartCell();
        // Spaces at either end are kept only when the text says so.
        sheet_ += IsSpace(text.front()) || IsSpace(text.back()) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                                                : " t=\"inlineStr\"><is><t>";
        AppendEscaped(text, sheet_);
        sheet_ += "</t></is></c>";
    }
    ++column_;
}

// The value goes in unescaped, so it must already be a plain XML number. Style 1 is the second xf
// of cellXfs in Styles. In the second column of the seventh row, "1234.50" as money gives <c
// r="B7" s="1"><v>1234.50</v></c>.
void XlsxSheetWriter::NumberCell(std::string_view value, bool money) {
    StartCell();
    sheet_ += money ? " s=\"1\"><v>" : "><v>";
    sheet_ += value;
    sheet_ += "</v></c>";
    ++column_;
}

// The shortest text that reads back as the stored number, as the sheet's
// number: 100.1, not the 100.099999999977 of its six bytes.
void XlsxSheetWriter::Number(const Real48& number) {
    // Not NUL-terminated for the view's sake: the returned length bounds it, and NumberCell copies
    // the digits into sheet_ before the array goes.
    char text[NumberCellSize];
    NumberCell(std::string_view(text, WriteShortestNumber(number, text)), false);
}

// The text is stored as given, with no scaling: "12345" would show as 12345.00, so the decimal
// point must already be in it.
void XlsxSheetWriter::ExactMoney(std::string_view cents) { NumberCell(cents, true); }

void XlsxSheetWriter::Money(Extended amount) {
    char text[NumberCellSize];
    NumberCell(std::string_view(text, WriteMoney(amount, text)), true);
}

void XlsxSheetWriter::EndRow() {
    if (rowStarted_) sheet_ += "</row>";
    rowStarted_ = false;
    // Counted even when nothing was written, so a row without content keeps its number and the
    // next one is not moved up.
    ++row_;
    column_ = 0;
    // Tested between rows, which keeps memory to about the threshold plus one row however long the
    // sheet is.
    if (sheet_.size() >= WriteSize) {
        zip_.Write(sheet_);
        sheet_.clear();
    }
}

// Writes whatever is left below the threshold together with the closing tags, then closes the zip.
// It does not close an open row: EndRow must have been called for the last one, or sheetData would
// end inside it.
void XlsxSheetWriter::Finish() {
    sheet_ += SheetEnd;
    zip_.Write(sheet_);
    sheet_.clear();
    zip_.Close();
}

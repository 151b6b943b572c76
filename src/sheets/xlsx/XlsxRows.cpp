/*
 * Reads the first worksheet of an Excel workbook as a stream of rows. The constructor finds the
 * sheet through the workbook's relations, loads the shared texts and the styles that show dates,
 * and leaves the scanner inside sheetData. Next() then reads one row element at a time, resolving
 * each cell by its type, its style and those tables. Values that cannot be imported faithfully,
 * such as a formula without a result or a date with a time, become Refused cells whose text is the
 * reason. One zip_ serves every entry, so the sheet is opened last and nothing else may be opened
 * while rows are being read.
 */
#include "sheets/Utf8.h"
#include "sheets/xlsx/XlsxRows.h"

#include <charconv>
#include "sheets/CellNames.h"
#include "sheets/SheetDates.h"
#include "data/Errors.h"

namespace {

using Token = XmlScanner::Token;

// The source holds a reference, so the reader must outlive the scanner and stay on the same entry.
XmlScanner::Source EntryOf(ZipReader& zip) {
    return [&zip](char* buffer, std::size_t size) { return zip.Read(buffer, size); };
}

// Only a reference to the text is kept: the string must live as long as the scanner. The position
// is held in the closure, and a return of 0 marks the end.
XmlScanner::Source StringOf(const std::string& text) {
    return [&text, at = std::size_t(0)](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return n;
    };
}

// The UTF-16 unit of an _xHHHH_ at text[i], or -1.
long EscapedUnit(std::string_view text, std::size_t i) {
    // All seven characters must be there, the last at i + 6.
    if (i + 6 >= text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 6, unit, 16);
    // All four digits must have been used: "_x00G1_" stops at the G and stays as plain text.
    return error == std::errc() && end == text.data() + i + 6 ? static_cast<long>(unit) : -1;
}

// Excel writes a character XML cannot hold as _xHHHH_ (a UTF-16 unit; the
// two halves of a character beyond them are two): those of `text` from
// `from` on are the characters they stand for.
void Unescape(std::string& text, std::size_t from = 0) {
    if (text.find("_x", from) == std::string::npos) return;
    std::string out;
    for (std::size_t i = from; i < text.size(); ++i) {
        const long unit = EscapedUnit(text, i);
        if (unit < 0) {
            out += text[i];
            continue;
        }
        // Six here and one from the loop pass over the seven characters. What was decoded is not
        // looked at again, so "_x005F_x0041_" gives the literal "_x0041_" and not "A".
        i += 6;
        char32_t c = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = EscapedUnit(text, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins the two halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
                // second escape adds seven more characters to pass over.
                c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                i += 7;
            } else {
                // A half without its partner is no character, and encoding it would give invalid
                // UTF-8; the replacement character takes its place.
                c = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(c, out);
    }
    text.replace(from, std::string::npos, out);
}

// Inside <si> or <is>, whose start was just read: the text of its runs,
// not of its phonetic hints, up to its end, appended to `text`.
void ReadText(XmlScanner& xml, std::string& text) {
    // The text may already hold earlier strings, as with the shared ones, and those must not be
    // unescaped a second time.
    const std::size_t from = text.size();
    int depth = 1;   // the elements open inside the one started
    int inText = 0;  // depth of the <t> being read, 0 outside
    while (depth > 0) {
        // Only the texts of a <t> count: blanks between the tags go unseen.
        const Token token = inText ? xml.Next() : xml.NextSkippingTexts();
        if (token == Token::Start) {
            ++depth;
            if (inText == 0 && xml.Name() == "t") {
                // Remembers the depth of this element, so that only its own End, and not that of
                // something nested, turns the reading of text off.
                inText = depth;
            } else if (inText == 0 && xml.Name() == "rPh") {
                xml.SkipElement();
                // SkipElement() has consumed the End as well, so the level added above is taken
                // back.
                --depth;
            }
        } else if (token == Token::End) {
            if (depth == inText) inText = 0;
            --depth;
        } else if (token == Token::Text) {
            if (inText) xml.AppendText(text);
        } else {
            break;
        }
    }
    Unescape(text, from);
}

// The number at the start and end of `text` but for blanks.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leftover characters make it fail, so "12abc" is not taken for 12.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

XlsxRows::XlsxRows(const std::string& path) : zip_(path) {
    const std::string sheet = FirstSheetPath();
    ReadSharedStrings();
    ReadStyles();
    zip_.Open(sheet);
    xml_.emplace(EntryOf(zip_), sheet);
    for (;;) {
        const Token token = xml_->NextSkippingTexts();
        if (token == Token::EndOfDocument) break;
        if (token == Token::Start && xml_->Name() == "sheetData") return;
    }
    ended_ = true;
}

// The first sheet of the workbook, through the workbook's relations.
std::string XlsxRows::FirstSheetPath() {
    std::string id;
    {
        const std::string text = zip_.ReadAll("xl/workbook.xml");
        XmlScanner workbook(StringOf(text), "xl/workbook.xml");
        std::string system;
        // Stops at the first sheet that has an id. The workbook's properties come before its
        // sheets in the format, so the 1904 setting has been seen by then.
        for (Token token = workbook.Next(); token != Token::EndOfDocument && id.empty(); token = workbook.Next()) {
            if (token != Token::Start) continue;
            if (workbook.Name() == "sheet") workbook.Attribute("id", id);
            if (workbook.Name() == "workbookPr" && workbook.Attribute("date1904", system))
                from1904_ = system == "1" || system == "true";
        }
    }
    std::string target;
    if (!id.empty()) {
        const std::string text = zip_.ReadAll("xl/_rels/workbook.xml.rels");
        XmlScanner rels(StringOf(text), "xl/_rels/workbook.xml.rels");
        std::string relationId;
        for (Token token = rels.Next(); token != Token::EndOfDocument && target.empty(); token = rels.Next())
            if (token == Token::Start && rels.Name() == "Relationship" && rels.Attribute("Id", relationId) &&
                relationId == id)
                rels.Attribute("Target", target);
    }
    if (target.empty()) throw Exception("no es una planilla: no se encontró su primera hoja");
    // A target starting with "/" counts from the package's root, others from xl/:
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". Entry names carry no leading
    // slash.
    return target[0] == '/' ? target.substr(1) : "xl/" + target;
}

void XlsxRows::ReadSharedStrings() {
    // A workbook without shared texts is valid; a cell that names one is then refused as damaged
    // in Next().
    if (!zip_.Has("xl/sharedStrings.xml")) return;
    zip_.Open("xl/sharedStrings.xml");
    XmlScanner xml(EntryOf(zip_), "xl/sharedStrings.xml");
    for (Token token = xml.NextSkippingTexts(); token != Token::EndOfDocument; token = xml.NextSkippingTexts()) {
        if (token == Token::Start && xml.Name() == "si") {
            ReadText(xml, sharedTexts_);
            // The texts lie end to end in one string, with only their ends noted. "ab", "" and "c"
            // make "abc" with ends 2, 2 and 3, so Shared(1) is the empty stretch from 2 to 2.
            // Empty texts must be noted too, or later indexes would shift.
            sharedEnds_.push_back(sharedTexts_.size());
        }
    }
}

// Which cell styles show their number as a date: the number format of each
// of the cell formats (<cellXfs>), built in or written out (<numFmts>).
void XlsxRows::ReadStyles() {
    // Without styles the table stays empty and no cell counts as a date by its style.
    if (!zip_.Has("xl/styles.xml")) return;
    const std::string text = zip_.ReadAll("xl/styles.xml");
    XmlScanner xml(StringOf(text), "xl/styles.xml");
    std::vector<std::pair<unsigned long long, std::string>> written;
    std::string id;
    std::string code;
    // Formats of the same element name also stand in the list of named styles. A cell's style
    // number counts only those in cellXfs, so the others must not enter the table.
    bool inCellFormats = false;
    for (Token token = xml.Next(); token != Token::EndOfDocument; token = xml.Next()) {
        if (token == Token::End && xml.Name() == "cellXfs") inCellFormats = false;
        if (token != Token::Start) continue;
        unsigned long long number = 0;
        if (xml.Name() == "numFmt") {
            if (xml.Attribute("numFmtId", id) && ParseNumber(id, number) && xml.Attribute("formatCode", code))
                written.emplace_back(number, code);
        } else if (xml.Name() == "cellXfs") {
            inCellFormats = true;
        } else if (inCellFormats && xml.Name() == "xf") {
            // A format with no usable number counts as 0, the general one. It still gets its
            // entry, because a cell's style is a position in this list.
            if (!xml.Attribute("numFmtId", id) || !ParseNumber(id, number)) number = 0;
            std::string_view formatCode;
            for (const auto& [writtenId, writtenCode] : written)
                if (writtenId == number) formatCode = writtenCode;
            // Limited before the cast, which would otherwise wrap large numbers round: 4294967310
            // would turn into 14 where unsigned has 32 bits.
            styleShows_.push_back(XlsxFormatShows(static_cast<unsigned>(std::min(number, 1ULL << 20)), formatCode));
        }
    }
}

std::string_view XlsxRows::Shared(std::size_t index) const {
    // The index must be below sharedEnds_.size(), which Next() checks before calling.
    const std::size_t begin = index == 0 ? 0 : sharedEnds_[index - 1];
    return std::string_view(sharedTexts_).substr(begin, sharedEnds_[index] - begin);
}

InputRows::Result XlsxRows::Next() {
    while (!ended_) {
        // The next <row>.
        for (;;) {
            const Token token = xml_->NextSkippingTexts();
            if (token == Token::EndOfDocument || (token == Token::End && xml_->Name() == "sheetData")) {
                ended_ = true;
                zip_.ReadToEnd();
                return Result::End;
            }
            if (token == Token::Start && xml_->Name() == "row") break;
        }
        long number = 0;
        // Rows without content may be absent from the file, so the row's own number is preferred;
        // without one it follows the previous row.
        row_ = xml_->Attribute("r", attribute_) && ParseNumber(attribute_, number) && number > 0 ? number : row_ + 1;
        // The cells keep their room from row to row.
        for (SheetCell& cell : cells_) {
            cell.text.clear();
            cell.kind = CellKind::Text;
        }
        std::size_t column = 0;
        std::size_t used = 0;
        for (;;) {
            const Token token = xml_->NextSkippingTexts();
            // Everything started inside the row is consumed with its End, so this End can only be
            // the row's.
            if (token == Token::End) break;  // the row
            if (token != Token::Start) continue;
            if (xml_->Name() != "c") {
                xml_->SkipElement();
                continue;
            }
            std::size_t named = 0;
            long namedRow = 0;
            // A cell's own name places it, which keeps the gaps where empty cells were left out.
            // One without a usable name takes the column after the previous cell.
            if (xml_->Attribute("r", attribute_) && ParseCellName(attribute_, named, namedRow)) column = named;
            if (!xml_->Attribute("t", type_)) type_.clear();
            unsigned long long style = 0;
            // A style number beyond the table is ignored, and the value is then treated as a plain
            // number.
            const bool dated = xml_->Attribute("s", attribute_) && ParseNumber(attribute_, style) &&
                               style < styleShows_.size() && styleShows_[style] != FormatShows::Number;
            const bool withTime = dated && styleShows_[style] == FormatShows::DateAndTime;
            const std::string_view type = type_;
            // Read into cell_, then swapped into its column when it has content.
            SheetCell& cell = cell_;
            cell.text.clear();
            cell.kind = CellKind::Text;
            value_.clear();
            bool valued = false;
            bool formula = false;
            for (;;) {
                const Token inner = xml_->NextSkippingTexts();
                if (inner == Token::End) break;  // the cell
                if (inner != Token::Start) continue;
                if (xml_->Name() == "v") {
                    valued = true;
                    value_.clear();
                    // Uses Next(), not the call that skips texts, because here the text is what is
                    // wanted. It may come in several pieces, which are joined.
                    for (Token t = xml_->Next(); t != Token::End; t = xml_->Next()) {
                        if (t == Token::Text)
                            xml_->AppendText(value_);
                        else if (t == Token::Start)
                            xml_->SkipElement();
                    }
                } else if (xml_->Name() == "is") {
                    valued = true;
                    cell.text.clear();
                    ReadText(*xml_, cell.text);
                } else {
                    formula |= xml_->Name() == "f";
                    xml_->SkipElement();
                }
            }
            if (formula && (!valued || (value_.empty() && type != "str" && type != "inlineStr"))) {
                // Written by a program that does not compute (a library, as
                // <v></v> or no <v>): what the sheet would show is not in the
                // file. An empty text is a result only when typed as one.
                cell.kind = CellKind::Refused;
                cell.text =
                    "es una fórmula sin su resultado guardado; ábrala en una planilla que calcule y "
                    "guárdela de nuevo";
            } else if (type == "s") {
                unsigned long long index = 0;
                // A bad index means the file contradicts itself, so the whole reading stops
                // instead of refusing one cell.
                if (!ParseNumber(value_, index) || index >= sharedEnds_.size())
                    throw Exception("la planilla está dañada: la celda " + CellName(column, row_) +
                                    " nombra un texto que no tiene");
                cell.text.assign(Shared(index));
            } else if (type == "str" || type == "e") {
                cell.text.assign(value_);
                Unescape(cell.text);
            } else if (type == "b") {
                cell.text = value_ == "1" ? "VERDADERO" : value_ == "0" ? "FALSO" : value_;
                cell.kind = CellKind::Boolean;
            } else if (type == "d") {
                bool timeOfDay = false;
                // An ISO value with a time of day passes only under a date style that does not
                // show the time; with no date style, or one that shows the time, it is refused.
                if (IsoDate(value_, cell.text, timeOfDay) && !(timeOfDay && !dated) && !withTime) {
                    cell.kind = CellKind::Date;
                } else {
                    cell.kind = CellKind::Refused;
                    cell.text = "es una fecha con hora («" + value_ + "»); escríbala como texto";
                }
            } else if (type != "inlineStr") {
                if (dated && !value_.empty()) {
                    double serial = 0;
                    // Dates are stored as a count of days, and the day it starts from depends on
                    // the workbook's 1904 setting.
                    if (!withTime && ParseNumber(value_, serial) && SerialDate(serial, from1904_, cell.text)) {
                        cell.kind = CellKind::Date;
                    } else {
                        cell.kind = CellKind::Refused;
                        cell.text = withTime ? "es una fecha con hora o una hora; escríbala como texto"
                                             : "es una fecha fuera de los años 1900 a 9999";
                    }
                } else {
                    cell.text.swap(value_);
                    // With no value the kind stays Text and the text empty, so the cell is left
                    // out below.
                    if (!cell.text.empty()) cell.kind = CellKind::Number;
                }
            }
            if (!cell.text.empty() && column < 16384) {
                SheetCell& target = CellAt(column);
                // Swapping hands the column's old buffer back to cell_, so both keep their room
                // for the next cells.
                target.text.swap(cell.text);
                target.kind = cell.kind;
                used = column + 1;
            }
            // Moves on after empty cells as well, so that the next unnamed cell falls in its right
            // column.
            ++column;
        }
        cells_.resize(used);
        // A row with no content is passed over and the loop looks for the next one.
        if (used > 0) return Result::Row;
    }
    return Result::End;
}

/*
 * Reads a spreadsheet's content.xml as a stream and turns its table into rows of cells. The
 * constructor leaves the scanner just inside the first table, and Next() goes on from there
 * through ReadRow(), ReadCell() and ReadParagraph(). Each of these consumes its element up to and
 * including its End, so the End its caller meets next is the caller's own. Tokens all come through
 * Step(), which keeps the namespaces in step with the open elements; calling the scanner's Next()
 * directly would upset them. Attributes belong to the Start just read and have to be taken before
 * the next step.
 */
#include "sheets/ods/OdsRows.h"

#include <charconv>
#include "sheets/SheetDates.h"
#include "data/Errors.h"

namespace {

using Token = XmlScanner::Token;

constexpr std::string_view TableUri = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view OfficeUri = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view TextUri = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// Prefixes and names are short: compared here rather than by a call.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A whole number with blanks around it and maybe a sign; false for anything else.
bool ParseWhole(std::string_view text, long& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
    // from_chars takes a minus but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12" passes, "12a" and "1.5" do not.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

OdsRows::OdsRows(const std::string& path) : zip_(path) {
    zip_.Open("content.xml");
    xml_.emplace([this](char* buffer, std::size_t size) { return zip_.Read(buffer, size); }, "content.xml");
    for (;;) {
        const Token token = Step();
        if (token == Token::EndOfDocument) break;
        if (token == Token::Start && Is(Space::Table, "table")) return;
    }
    // A document with no table is not an error: it gives no rows.
    ended_ = true;
}

OdsRows::Space OdsRows::SpaceOf(std::string_view prefix, bool attribute) {
    // An attribute with no prefix is in no namespace; an element, in the
    // default one.
    if (prefix.empty() && attribute) return Space::None;
    // The same few prefixes come up on nearly every element, so each is searched for once and
    // remembered until a declaration comes or goes.
    for (const Binding& known : resolved_)
        if (Same(known.prefix, prefix)) return known.space;
    if (prefix == "xml" || prefix == "xmlns") return Space::Other;
    Space space = Space::None;
    // Searched from the latest, so that an inner declaration hides an outer one of the same
    // prefix.
    auto b = bindings_.rbegin();
    while (b != bindings_.rend() && !Same(b->prefix, prefix)) ++b;
    if (b != bindings_.rend())
        space = b->space;
    else if (!prefix.empty())
        xml_->Fail("el prefijo «" + std::string(prefix) + "» no está declarado");
    // The depth is not used in this list, which is emptied whole; 0 only fills the field.
    resolved_.push_back({std::string(prefix), space, 0});
    return space;
}

XmlScanner::Token OdsRows::Step() {
    const Token token = xml_->Next();
    if (token == Token::Start) {
        ++depth_;
        // Declarations are gathered before any prefix is resolved, because an element may use in
        // its own name a prefix that its attributes declare.
        for (std::size_t i = 0; i < xml_->AttributeCount(); ++i) {
            const std::string_view prefix = xml_->AttributePrefix(i);
            const std::string_view name = xml_->AttributeName(i);
            if (prefix != "xmlns" && !(prefix.empty() && name == "xmlns")) continue;
            xml_->AttributeValue(i, value_);
            const Space space = value_ == TableUri    ? Space::Table
                                : value_ == OfficeUri ? Space::Office
                                : value_ == TextUri   ? Space::Text
                                : value_.empty()      ? Space::None
                                                      : Space::Other;
            // The default namespace is kept under the empty prefix, where SpaceOf() finds it for
            // elements without one. The depth tells Step() at which End to drop the binding.
            bindings_.push_back({std::string(prefix.empty() ? std::string_view() : name), space, depth_});
            resolved_.clear();
        }
        // Each name's namespace is found once: the End's is its Start's,
        // and Attribute() reads the attributes' from here.
        elementSpace_ = SpaceOf(xml_->Prefix(), false);
        openSpaces_.push_back(elementSpace_);
        attributeSpaces_.resize(xml_->AttributeCount());
        for (std::size_t i = 0; i < attributeSpaces_.size(); ++i)
            attributeSpaces_[i] = SpaceOf(xml_->AttributePrefix(i), true);
    } else if (token == Token::End) {
        // The End takes the namespace found at its Start, before the bindings made there are
        // dropped.
        elementSpace_ = openSpaces_.back();
        openSpaces_.pop_back();
        // Compared before depth_ goes down, since the bindings carry the depth of the element that
        // is ending.
        while (!bindings_.empty() && bindings_.back().depth == depth_) {
            bindings_.pop_back();
            resolved_.clear();
        }
        --depth_;
    }
    return token;
}

// As XmlScanner::SkipElement, but each step goes through Step(), which
// keeps the namespace bindings of the elements passed over.
void OdsRows::Skip() {
    for (long depth = 1; depth > 0;) {
        const Token token = Step();
        if (token == Token::Start)
            ++depth;
        else if (token == Token::End)
            --depth;
        else if (token == Token::EndOfDocument)
            return;
    }
}

bool OdsRows::Is(Space space, std::string_view name) const {
    return elementSpace_ == space && Same(xml_->Name(), name);
}

bool OdsRows::Attribute(Space space, std::string_view name, std::string& value) {
    for (std::size_t i = 0; i < xml_->AttributeCount(); ++i) {
        if (attributeSpaces_[i] == space && Same(xml_->AttributeName(i), name)) {
            xml_->AttributeValue(i, value);
            return true;
        }
    }
    return false;
}

long OdsRows::Repeats(std::string_view name) {
    long n = 0;
    // A missing, unreadable, zero or negative count means the element stands once.
    return Attribute(Space::Table, name, value_) && ParseWhole(value_, n) && n > 0 ? n : 1;
}

InputRows::Result OdsRows::Next() {
    // The copies need no reading: cells_ still holds the row, and only its number moves on.
    if (repeatsLeft_ > 0) {
        --repeatsLeft_;
        ++row_;
        return Result::Row;
    }
    while (!ended_) {
        // A false from ReadRow() may mean just an empty row, so ended_ is what stops the loop.
        if (ReadRow()) return Result::Row;
    }
    return Result::End;
}

// Reads the next row element; false when it has no content (or the table
// ended), true with the row in cells_.
bool OdsRows::ReadRow() {
    for (;;) {
        const Token token = Step();
        if ((token == Token::End && Is(Space::Table, "table")) || token == Token::EndOfDocument) {
            ended_ = true;
            zip_.ReadToEnd();
            return false;
        }
        // Other elements are stepped into rather than skipped, so rows inside header rows or row
        // groups are found too.
        if (token == Token::Start && Is(Space::Table, "table-row")) break;
    }
    // Read now, while the row's attributes are still the scanner's current ones.
    const long repeats = Repeats("number-rows-repeated");
    // The cells keep their room from row to row.
    for (SheetCell& cell : cells_) {
        cell.text.clear();
        cell.kind = CellKind::Text;
    }
    std::size_t column = 0;
    // One past the last column with text; columns beyond it are cut off at the end.
    std::size_t used = 0;
    SheetCell cell;
    for (;;) {
        const Token token = Step();
        if (token == Token::End) break;  // the row
        if (token != Token::Start) continue;
        // A covered cell, hidden under a merged one, still takes up its column, so the cells after
        // it keep their places.
        if (!Is(Space::Table, "table-cell") && !Is(Space::Table, "covered-table-cell")) {
            Skip();
            continue;
        }
        const long copies = Repeats("number-columns-repeated");
        cell.text.clear();
        cell.kind = CellKind::Text;
        ReadCell(cell);
        if (cell.text.empty()) {
            // Empty cells only move the column on, so a long empty tail costs nothing. "A", two
            // empties and "B" twice fill columns 0, 3 and 4, and used ends as 5.
            column += static_cast<std::size_t>(copies);
            continue;
        }
        for (long k = 0; k < copies && column < 16384; ++k) CellAt(column++) = cell;
        used = column;
    }
    cells_.resize(used);
    if (used == 0) {
        // Empty rows are not given out but still count: after row 4, an empty row repeated 10
        // times makes the next one row 15.
        row_ += repeats;
        return false;
    }
    ++row_;
    // One copy is given now and the rest by Next(): 3 repeats leave 2. The limit of 1048576 copies
    // keeps a huge count in the file from producing rows without end.
    repeatsLeft_ = std::min(repeats, 1L << 20) - 1;
    return true;
}

// At a cell's start: its value (a typed number's, or its text), to its end.
void OdsRows::ReadCell(SheetCell& cell) {
    if (!Attribute(Space::Office, "value-type", type_)) type_.clear();
    const bool number = type_ == "float" || type_ == "percentage" || type_ == "currency";
    if (number && !Attribute(Space::Office, "value", value_)) value_.clear();
    if (type_ == "date" && !Attribute(Space::Office, "date-value", value_)) value_.clear();
    // A formula matters only when the cell has no value type, for then no result was stored with
    // it.
    const bool formula = type_.empty() && Attribute(Space::Table, "formula", formula_);
    bool paragraphs = false;
    for (;;) {
        const Token token = Step();
        if (token == Token::End) break;
        if (token != Token::Start) continue;
        if (Is(Space::Text, "p")) {
            // The break goes between paragraphs, not after them: "a" and "b" give "a", a line
            // break and "b".
            if (paragraphs) cell.text += '\n';
            paragraphs = true;
            ReadParagraph(cell.text);
        } else {
            Skip();  // annotations and the like
        }
    }
    if (number) {
        cell.text.assign(value_);
        cell.kind = CellKind::Number;
    } else if (type_ == "boolean") {
        cell.kind = CellKind::Boolean;
        if (cell.text.empty()) cell.text = "VERDADERO";  // shown or not, it is a value
    } else if (type_ == "date") {
        // The sheet shows the date as its style says; a text field gets it as dd/mm/aaaa.
        bool timeOfDay = false;
        // IsoDate() writes into cell.text, so the text shown is copied first for the message
        // below.
        const std::string shown = cell.text;
        if (IsoDate(value_, cell.text, timeOfDay) && !timeOfDay) {
            cell.kind = CellKind::Date;
        } else {
            cell.kind = CellKind::Refused;
            cell.text = "es una fecha con hora («" + (shown.empty() ? value_ : shown) + "»); escríbala como texto";
        }
    } else if (type_ == "time") {
        cell.kind = CellKind::Refused;
        cell.text = "es una hora («" + cell.text + "»); escríbala como texto";
    } else if (formula) {
        cell.kind = CellKind::Refused;
        cell.text = "es una fórmula sin su resultado guardado; ábrala en una planilla que calcule y guárdela de nuevo";
    }
}

// A paragraph's text, with its spaces, tabs and line breaks; spans kept.
void OdsRows::ReadParagraph(std::string& text) {
    // Counts the open elements, the paragraph included; those passed to Skip() are not counted, as
    // it consumes their End as well.
    int depth = 1;
    while (depth > 0) {
        const Token token = Step();
        if (token == Token::Text) {
            xml_->AppendText(text);
        } else if (token == Token::End) {
            --depth;
        } else if (token == Token::EndOfDocument) {
            return;
        } else if (Is(Space::Text, "s")) {
            long n = 0;
            if (!Attribute(Space::Text, "c", value_) || !ParseWhole(value_, n) || n > 2147483647L) n = 0;
            // A count of 3 gives three spaces and a missing or unusable one gives one. The limit
            // of 1000 keeps a few bytes of XML from asking for an enormous text.
            text.append(n > 0 ? static_cast<std::size_t>(std::min(n, 1000L)) : 1, ' ');
            Skip();
        } else if (Is(Space::Text, "tab")) {
            text += '\t';
            Skip();
        } else if (Is(Space::Text, "line-break")) {
            text += '\n';
            Skip();
        } else if (Is(Space::Office, "annotation")) {
            // A comment anchored within the paragraph is not part of the cell's text.
            Skip();
        } else {
            ++depth;  // a span, a link: their text counts
        }
    }
}

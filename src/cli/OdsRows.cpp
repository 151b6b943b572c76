/*
 * Streams the rows of a spreadsheet's first table out of content.xml, without loading the document
 * whole. The constructor leaves the XML reader just inside the table, and each call of Next
 * carries on from there, so the reader's position is state that all the methods share. ReadRow,
 * ReadCell and ReadParagraph each consume their element up to and including its end tag, which is
 * how the caller's loop can take the next end tag as its own. Broken XML throws from whichever of
 * them meets it.
 */
#include "cli/OdsRows.h"

#include "data/Errors.h"

namespace {
const QString Table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString Office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString Text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A count that is missing, unreadable, zero or negative means one copy.
long Repeats(const QXmlStreamAttributes& attributes, const char* name) {
    bool ok = false;
    const long n = attributes.value(Table, QLatin1String(name)).toLong(&ok);
    return ok && n > 0 ? n : 1;
}
}  // namespace

OdsRows::OdsRows(const std::string& path) : zip_(path) {
    zip_.Open("content.xml");
    device_ = std::make_unique<ZipEntryDevice>(zip_);
    xml_.setDevice(device_.get());
    while (!xml_.atEnd()) {
        if (xml_.readNext() == QXmlStreamReader::StartElement && xml_.namespaceUri() == Table &&
            xml_.name() == QLatin1String("table"))
            return;
    }
    if (xml_.hasError()) Damaged();
    // Without a table, Next answers End from its first call.
    ended_ = true;
}

void OdsRows::Damaged() {
    throw Exception("la planilla está dañada: " + xml_.errorString().toStdString() + " (content.xml, línea " +
                    std::to_string(xml_.lineNumber()) + ")");
}

InputRows::Result OdsRows::Next() {
    // A repeated row is parsed once: cells_ still holds it, and only the row number moves on.
    if (repeatsLeft_ > 0) {
        --repeatsLeft_;
        ++row_;
        return Result::Row;
    }
    // ReadRow also returns false for a row without content, so ended_ alone tells whether to go
    // on.
    while (!ended_) {
        if (ReadRow()) return Result::Row;
    }
    return Result::End;
}

// Reads the next row element; false when it has no content (or the table
// ended), true with the row in cells_.
bool OdsRows::ReadRow() {
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (xml_.hasError()) Damaged();
        if (token == QXmlStreamReader::EndElement && xml_.namespaceUri() == Table &&
            xml_.name() == QLatin1String("table")) {
            ended_ = true;
            return false;
        }
        if (token == QXmlStreamReader::EndDocument) {
            ended_ = true;
            return false;
        }
        if (token == QXmlStreamReader::StartElement && xml_.namespaceUri() == Table &&
            xml_.name() == QLatin1String("table-row"))
            break;
    }
    // The attributes belong to the current start tag and must be read before the reader advances.
    const long repeats = Repeats(xml_.attributes(), "number-rows-repeated");
    // Empty cells are skipped below without being written, so the previous row's values would show
    // through if they were not cleared here.
    for (SheetCell& cell : cells_) cell = SheetCell();
    std::size_t column = 0;
    std::size_t used = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (xml_.hasError()) Damaged();
        if (token == QXmlStreamReader::EndElement) break;  // the row
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml_.namespaceUri() != Table ||
            (xml_.name() != QLatin1String("table-cell") && xml_.name() != QLatin1String("covered-table-cell"))) {
            xml_.skipCurrentElement();
            continue;
        }
        const long copies = Repeats(xml_.attributes(), "number-columns-repeated");
        SheetCell cell;
        ReadCell(cell);
        if (cell.text.empty()) {
            // Empty cells only move the position: after "A", three empty cells and "B", B lands at
            // index 4 and used becomes 5. Trailing ones never reach used.
            column += static_cast<std::size_t>(copies);
            continue;
        }
        for (long k = 0; k < copies && column < 16384; ++k) CellAt(column++) = cell;
        used = column;
    }
    // Drops what a longer earlier row left behind, as well as the empty tail.
    cells_.resize(used);
    if (used == 0) {
        // Blank rows are not given out but still count, so that later rows keep their place in the
        // sheet: a blank row repeated 3 times advances row_ by 3.
        row_ += repeats;
        return false;
    }
    ++row_;
    // This copy is given now, so a row repeated 5 times leaves 4 for Next. At most 1,048,576
    // copies come out.
    repeatsLeft_ = std::min(repeats, 1L << 20) - 1;
    return true;
}

// At a cell's start: its value (a typed number's, or its text), to its end.
void OdsRows::ReadCell(SheetCell& cell) {
    // Kept as a copy, because the value is needed after the loop, when the reader has left the
    // start tag.
    const QXmlStreamAttributes attributes = xml_.attributes();
    const QStringView type = attributes.value(Office, QLatin1String("value-type"));
    const bool number =
        type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency");
    bool paragraphs = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (xml_.hasError()) Damaged();
        if (token == QXmlStreamReader::EndElement) break;
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml_.namespaceUri() == Text && xml_.name() == QLatin1String("p")) {
            if (paragraphs) cell.text += '\n';
            paragraphs = true;
            ReadParagraph(cell.text);
        } else {
            xml_.skipCurrentElement();  // annotations and the like
        }
    }
    // The stored value replaces the displayed text, which follows the cell's format: a cell
    // showing "1.234,50" gives 1234.5. Other types, dates included, keep the text shown.
    if (number) {
        cell.text = attributes.value(Office, QLatin1String("value")).toString().toStdString();
        cell.number = true;
    }
}

// A paragraph's text, with its spaces, tabs and line breaks; spans kept.
void OdsRows::ReadParagraph(std::string& text) {
    // Counts the open elements, the paragraph itself being the first. Elements passed to
    // skipCurrentElement lose their end tag there and so leave the depth alone.
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (xml_.hasError()) Damaged();
        if (token == QXmlStreamReader::Characters) {
            text += xml_.text().toString().toStdString();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml_.name();
            if (xml_.namespaceUri() == Text && name == QLatin1String("s")) {
                bool ok = false;
                const int n = xml_.attributes().value(Text, QLatin1String("c")).toInt(&ok);
                // One element stands for a run of spaces: a count of 3 adds three, no valid count
                // adds one, and more than 1000 is cut to 1000.
                text.append(ok && n > 0 ? static_cast<std::size_t>(std::min(n, 1000)) : 1, ' ');
                xml_.skipCurrentElement();
            } else if (xml_.namespaceUri() == Text && name == QLatin1String("tab")) {
                text += '\t';
                xml_.skipCurrentElement();
            } else if (xml_.namespaceUri() == Text && name == QLatin1String("line-break")) {
                text += '\n';
                xml_.skipCurrentElement();
            } else if (xml_.namespaceUri() == Office && name == QLatin1String("annotation")) {
                xml_.skipCurrentElement();
            } else {
                ++depth;  // a span, a link: their text counts
            }
        }
    }
}

/*
 * Finds the first sheet of a workbook inside its zip, loads the table of shared strings, and then
 * gives the sheet's rows one call at a time. The constructor leaves xml_ just inside sheetData,
 * and Next goes on from there, filling cells_ and row_. The entries are read through one zip_, so
 * the sheet is opened last and stays open while rows are read. XML errors end in Damaged, which
 * throws.
 */
#include "cli/XlsxRows.h"

#include "cli/CellNames.h"
#include "data/Errors.h"

namespace {

// Excel writes a character XML cannot hold as _xHHHH_.
std::string Unescaped(const QString& text) {
    // Most texts hold no escape and are converted as they are.
    if (!text.contains(QLatin1String("_x"))) return text.toStdString();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters, with underscores at i and i + 6 and four hexadecimal
        // digits from i + 2: "a_x000D_b" gives "a", a carriage return and "b". What does not parse
        // as a number is copied as it stands. The codes are UTF-16 units, so two escapes that make
        // a surrogate pair join before the final conversion to UTF-8.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out.toStdString();
}

}  // namespace

XlsxRows::XlsxRows(const std::string& path) : zip_(path) {
    const std::string sheet = FirstSheetPath();
    // Before the sheet is opened: this opens another entry on the same zip_, and the sheet's must
    // stay the open one for Next.
    ReadSharedStrings();
    zip_.Open(sheet);
    device_ = std::make_unique<ZipEntryDevice>(zip_);
    xml_.setDevice(device_.get());
    while (!xml_.atEnd()) {
        if (xml_.readNext() == QXmlStreamReader::StartElement && xml_.name() == QLatin1String("sheetData")) return;
    }
    // The loop ends on an error as well as at the end, so a broken part is told from a sheet
    // without sheetData, which simply has no rows.
    if (xml_.hasError()) Damaged(xml_);
    ended_ = true;
}

void XlsxRows::Damaged(const QXmlStreamReader& xml) {
    throw Exception("la planilla está dañada: " + xml.errorString().toStdString() + " (línea " +
                    std::to_string(xml.lineNumber()) + " de una de sus partes)");
}

// The first sheet of the workbook, through the workbook's relations.
std::string XlsxRows::FirstSheetPath() {
    const QString relationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString id;
    {
        QXmlStreamReader workbook(QByteArray::fromStdString(zip_.ReadAll("xl/workbook.xml")));
        while (!workbook.atEnd() && id.isEmpty())
            if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == QLatin1String("sheet"))
                id = workbook.attributes().value(relationships, QLatin1String("id")).toString();
    }
    QString target;
    if (!id.isEmpty()) {
        QXmlStreamReader rels(QByteArray::fromStdString(zip_.ReadAll("xl/_rels/workbook.xml.rels")));
        while (!rels.atEnd() && target.isEmpty())
            if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship") &&
                rels.attributes().value(QLatin1String("Id")) == id)
                target = rels.attributes().value(QLatin1String("Target")).toString();
    }
    if (target.isEmpty()) throw Exception("no es una planilla: no se encontró su primera hoja");
    // A target with a leading slash counts from the root of the package, any other from xl/:
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml".
    return target.startsWith(u'/') ? target.mid(1).toStdString() : "xl/" + target.toStdString();
}

void XlsxRows::ReadSharedStrings() {
    // A workbook may have no such part; shared_ then stays empty, and a cell that refers to it is
    // refused in Next.
    if (!zip_.Has("xl/sharedStrings.xml")) return;
    zip_.Open("xl/sharedStrings.xml");
    ZipEntryDevice device(zip_);
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        // An si without text still takes its place in shared_, because cells refer to the strings
        // by position.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            shared_.push_back(ReadText(xml));
    }
    if (xml.hasError()) Damaged(xml);
}

// Inside <si> or <is>: the text of its runs, not of its phonetic hints.
std::string XlsxRows::ReadText(QXmlStreamReader& xml) {
    QString text;
    // The reader stands just after the opening tag, hence 1. A run raises the depth to 2 and its
    // end brings it back; t and rPh are consumed with their end tags, so they do not count. The
    // loop stops at the end tag of the element the caller found.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("t")) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError()) Damaged(xml);
    return Unescaped(text);
}

// Goes through rows until one has content; cells_ then ends at the last cell stored and row_ holds
// the row's number, gaps included.
InputRows::Result XlsxRows::Next() {
    while (!ended_) {
        // The next <row>.
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (xml_.hasError()) Damaged(xml_);
            if (token == QXmlStreamReader::EndDocument ||
                (token == QXmlStreamReader::EndElement && xml_.name() == QLatin1String("sheetData"))) {
                ended_ = true;
                return Result::End;
            }
            if (token == QXmlStreamReader::StartElement && xml_.name() == QLatin1String("row")) break;
        }
        bool ok = false;
        const long number = xml_.attributes().value(QLatin1String("r")).toLong(&ok);
        // A row without a usable number follows the one before: after row 7 it is row 8.
        row_ = ok && number > 0 ? number : row_ + 1;
        // cells_ is reused from row to row; a column this row skips must read as empty, not as the
        // previous row's value.
        for (SheetCell& cell : cells_) cell = SheetCell();
        std::size_t column = 0;
        std::size_t used = 0;
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (xml_.hasError()) Damaged(xml_);
            // The child elements are consumed whole below, so an end tag seen here is the row's
            // own.
            if (token == QXmlStreamReader::EndElement) break;  // the row
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml_.name() != QLatin1String("c")) {
                xml_.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml_.attributes();
            std::size_t named = 0;
            long namedRow = 0;
            // A cell that names its place moves column there; one without a name takes the column
            // after the cell before it, so an unnamed cell after C5 falls in D.
            if (ParseCellName(attributes.value(QLatin1String("r")).toLatin1().toStdString(), named, namedRow))
                column = named;
            const QStringView type = attributes.value(QLatin1String("t"));
            SheetCell cell;
            QString value;
            for (;;) {
                const QXmlStreamReader::TokenType inner = xml_.readNext();
                if (xml_.hasError()) Damaged(xml_);
                if (inner == QXmlStreamReader::EndElement) break;  // the cell
                if (inner != QXmlStreamReader::StartElement) continue;
                if (xml_.name() == QLatin1String("v")) {
                    value = xml_.readElementText();
                } else if (xml_.name() == QLatin1String("is")) {
                    cell.text = ReadText(xml_);
                } else {
                    xml_.skipCurrentElement();  // a formula
                }
            }
            if (type == QLatin1String("s")) {
                // The value is an index into shared_; an empty one does not parse and is refused
                // like one out of range.
                const qulonglong index = value.toULongLong(&ok);
                if (!ok || index >= shared_.size())
                    throw Exception("la planilla está dañada: la celda " + CellName(column, row_) +
                                    " nombra un texto que no tiene");
                cell.text = shared_[index];
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                cell.text = Unescaped(value);
            } else if (type == QLatin1String("b")) {
                cell.text = value.toStdString();
            } else if (type != QLatin1String("inlineStr")) {
                // Without a type, or with one not handled above, the value counts as a number and
                // keeps the digits of the file; an empty one is not marked as a number.
                cell.text = value.toStdString();
                cell.number = !cell.text.empty();
            }
            // 16384 is the number of columns an .xlsx sheet can have; a cell beyond them is
            // dropped. An empty cell stores nothing, yet column still moves past it.
            if (!cell.text.empty() && column < 16384) {
                CellAt(column) = std::move(cell);
                used = column + 1;
            }
            ++column;
        }
        // Cuts what an earlier, longer row left behind. A row with nothing stored is passed over,
        // and the outer loop looks for the next.
        cells_.resize(used);
        if (used > 0) return Result::Row;
    }
    return Result::End;
}

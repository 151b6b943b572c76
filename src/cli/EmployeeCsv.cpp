/*
 * Turns employee records into rows of cells and rows of cells back into records. Going out,
 * EmployeeRowWriter writes the headings, then each record's fields and computed pay, with texts
 * passing from Windows-1252 to UTF-8. Coming in, CheckHeader goes first, because the column count
 * it settles is the one RecordFromRow demands of a data row. Faults in the input are collected as
 * CellProblem entries instead of being thrown, so one pass can report several. Both directions
 * walk PanelRows, which keeps headings, written cells and read cells in the same order.
 */
#include "cli/EmployeeCsv.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <QList>
#include <QString>
#include "cli/NumberCells.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "data/PanelTexts.h"
#include "data/Windows1252.h"
#include "operations/PayComputation.h"

namespace {

// The panel's rows are its first columns: the texts, then the numbers.
constexpr std::size_t TextColumns = 7;
// RecordFromRow uses the text member below this index and the number member from it on, so the
// build stops if the boundary moves.
static_assert(!PanelRows[TextColumns - 1].IsNumber() && PanelRows[TextColumns].IsNumber());
static_assert(FieldColumns == PanelRowCount);
constexpr std::size_t MaxTextLength = 40;

// Each byte's UTF-8 form, taken from the program's own Windows-1252 mapping.
struct Utf8Table {
    struct Entry {
        // Four bytes is the longest UTF-8 form. There is no terminator, so length must go along
        // with the bytes.
        char bytes[4];
        std::uint8_t length;
    };
    std::array<Entry, 256> entries{};

    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString text = FromWindows1252(std::string_view(&byte, 1));
            const QByteArray utf8 = text.toUtf8();
            Entry& e = entries[static_cast<std::size_t>(b)];
            e.length = static_cast<std::uint8_t>(utf8.size());
            std::memcpy(e.bytes, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
    }
};

// Built on the first call, and only once even if several threads arrive together.
const Utf8Table& Table() {
    static const Utf8Table table;
    return table;
}

QString Caption(std::size_t column) { return column < FieldColumns ? PanelRows[column].Caption() : QString(); }

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string CaptionQuoted(std::size_t column) { return Quoted(Caption(column).toStdString()); }

// Decodes one UTF-8 character at `text[i]`; returns its length, or 0 when
// the bytes are no UTF-8 (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the ASCII
    // test below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::size_t length = 0;
    // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte in first place, or F8 and above, starts no character.
        return 0;
    }
    // The text ends in the middle of the character; checked before the loop reads past the end.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 B1 gives 0x03, then 0x03 << 6 | 0x31 = 0xF1,
        // the letter ñ.
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// UTF-8 into Windows-1252 bytes; on failure `why` says what is wrong.
bool ToWindows1252Bytes(std::string_view utf8, std::string& out, std::string& why) {
    // After a failure `out` holds only the part converted so far, so callers must drop it.
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8, i, c);
        if (length == 0) {
            why = "el texto no es UTF-8 válido";
            return false;
        }
        const int windows = Windows1252ByteFor(c);
        if (windows < 0) {
            char code[16];
            // The longest code, U+10FFFF, takes eight characters and the terminator, well within
            // the buffer.
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            why = "el carácter " + Quoted(utf8.substr(i, length)) + " (" + code + ") no existe en Windows-1252";
            return false;
        }
        out.push_back(static_cast<char>(windows));
        i += length;
    }
    return true;
}

}  // namespace

// The pay headings must stay in the order in which Row fills its pay array.
const std::vector<std::string>& EmployeeHeadings() {
    static const std::vector<std::string> headings = [] {
        std::vector<std::string> h;
        for (const PanelRow& row : PanelRows) h.emplace_back(row.caption);
        for (const char* pay : {"Sueldo Bruto", "I.R.P. (3,25%)", "DISSE (3%)", "B.P.S. (13%)", "Sueldo Líquido"})
            h.emplace_back(pay);
        return h;
    }();
    return headings;
}

void AppendUtf8(std::string_view windows1252, std::string& out) {
    bool ascii = true;
    for (char c : windows1252) ascii &= static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes are the same in both encodings, so such text is copied whole without the table.
    if (ascii) {
        out.append(windows1252);
        return;
    }
    const Utf8Table& table = Table();
    for (char c : windows1252) {
        const Utf8Table::Entry& e = table.entries[static_cast<unsigned char>(c)];
        out.append(e.bytes, e.length);
    }
}

void EmployeeRowWriter::Header() {
    for (const std::string& heading : EmployeeHeadings()) csv_.Cell(heading);
    csv_.EndRow();
}

bool EmployeeRowWriter::Row(const TEmpleado& e) {
    char cell[NumberCellSize];
    for (const PanelRow& row : PanelRows) {
        if (row.IsNumber()) {
            csv_.PlainCell(std::string_view(cell, WriteShortestNumber(e.*row.number, cell)));
            continue;
        }
        // AppendUtf8 adds to what is there, so the previous cell's text has to go first.
        text_.clear();
        AppendUtf8((e.*row.text).View(), text_);
        csv_.Cell(text_);
    }

    // The five figures of the sheet, computed in its order; an overflow at
    // any step leaves all five empty.
    Extended pay[PayColumns];
    // When the computation throws, the pay array stays unset; this flag keeps it from being read.
    bool computed = true;
    try {
        const PayAmounts amounts = ComputePayAmounts(e);
        pay[0] = amounts.bruto;
        pay[1] = amounts.irp;
        pay[2] = amounts.disse;
        pay[3] = amounts.bps;
        pay[4] = amounts.liquido;
    } catch (const EOverflow&) {
        computed = false;
    }
    // The five cells are written even when empty, so that the row keeps the seventeen columns its
    // header announces.
    for (std::size_t i = 0; i < PayColumns; ++i)
        csv_.PlainCell(computed ? std::string_view(cell, WriteMoney(pay[i], cell)) : std::string_view());
    csv_.EndRow();
    return computed;
}

void CheckHeader(const CsvReader& header, std::vector<CellProblem>& problems, std::size_t& columns) {
    const std::vector<std::string>& headings = EmployeeHeadings();
    const std::size_t count = header.CellCount();
    // Any count other than 17 makes the data rows be held to 12, even when the header itself is
    // wrong.
    columns = count == FieldColumns + PayColumns ? count : FieldColumns;
    if (count != FieldColumns && count != FieldColumns + PayColumns) {
        // Points at the first missing or first surplus column: 10 cells give column 11, 15 cells
        // give column 13.
        problems.push_back(
            {static_cast<int>(std::min(count, FieldColumns) + 1),
             "la cabecera tiene " + std::to_string(count) + " columnas; se esperaban 12 (o 17, con las del sueldo)"});
    }
    // Compares only cells that exist and are expected: 10 of 10, 12 of 15, or all 17, pay headings
    // included.
    for (std::size_t i = 0; i < std::min(count, columns); ++i) {
        const std::string_view cell = header.Cell(i);
        if (cell != headings[i])
            problems.push_back({static_cast<int>(i + 1), "la cabecera no es la de empleados: se esperaba " +
                                                             Quoted(headings[i]) + ", no " + Quoted(cell)});
    }
}

void RecordFromRow(const CsvReader& row, std::size_t columns, TEmpleado& record, std::vector<CellProblem>& problems) {
    const std::size_t count = row.CellCount();
    if (count != columns) {
        problems.push_back(
            {static_cast<int>(std::min(count, columns) + 1),
             "la fila tiene " + std::to_string(count) + " columnas; se esperaban " + std::to_string(columns)});
        // With a wrong count the cells may be shifted, so none is matched to a field.
        return;
    }
    thread_local std::string bytes;
    std::string why;
    for (std::size_t i = 0; i < TextColumns; ++i) {
        if (!ToWindows1252Bytes(row.Cell(i), bytes, why)) {
            problems.push_back({static_cast<int>(i + 1), CaptionQuoted(i) + ": " + why});
            continue;
        }
        // Measured after conversion, at one byte per character: forty ñ are 80 bytes in UTF-8 and
        // still fit.
        if (bytes.size() > MaxTextLength) {
            problems.push_back({static_cast<int>(i + 1),
                                CaptionQuoted(i) + " tiene " + std::to_string(bytes.size()) + " caracteres; caben 40"});
            continue;
        }
        (record.*PanelRows[i].text).Store(bytes);
    }
    for (std::size_t column = TextColumns; column < FieldColumns; ++column) {
        const std::string_view cell = row.Cell(column);
        // As the panel: blanks at the ends ignored, empty is 0.
        if (!ToWindows1252Bytes(cell, bytes, why) || !IsNumberFieldText(bytes)) {
            problems.push_back(
                {static_cast<int>(column + 1), CaptionQuoted(column) + " no es un número válido: " + Quoted(cell)});
            continue;
        }
        Extended value = 0;
        ParseNumber(TrimBlanks(std::string_view(bytes)), value);
        try {
            // Narrow throws when the value does not fit the record's field. Catching it here, per
            // cell, lets the remaining columns still be checked.
            Narrow(value, record.*PanelRows[column].number);
        } catch (const EOverflow&) {
            problems.push_back({static_cast<int>(column + 1),
                                CaptionQuoted(column) + " es demasiado grande para guardarse: " + Quoted(cell) +
                                    " (Floating point overflow)"});
        }
    }
}

/*
 * Converts between employee records and the rows of a spreadsheet or CSV file. Writing goes
 * through EmployeeRowWriter, which sends the fields in PanelRows order and then the computed pay
 * to a SheetWriter, with texts turned from Windows-1252 into UTF-8. Reading starts with
 * CheckHeader, whose resulting column count is what RecordFromRow needs for the data rows.
 * RecordFromRow turns texts back into Windows-1252, settles decimal marks through ClassifyMarks
 * and ReadDecimalMark, and adds to a list of problems instead of stopping at the first bad cell.
 */
#include "sheets/EmployeeColumns.h"

#include <array>
#include <cstdio>
#include <cstring>
#include "sheets/NumberCells.h"
#include "sheets/CountOf.h"
#include "sheets/Utf8.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "data/PanelRows.h"
#include "data/Windows1252.h"
#include "operations/PayComputation.h"

namespace {

// The panel's rows are its first columns: the texts, then the numbers.
constexpr std::size_t TextColumns = 7;
// RecordFromRow uses the text member below this boundary and the number member from it on without
// asking IsNumber, so a change in the order of PanelRows must keep the texts first and TextColumns
// in step.
static_assert(!PanelRows[TextColumns - 1].IsNumber() && PanelRows[TextColumns].IsNumber());
static_assert(FieldColumns == PanelRowCount);
constexpr std::size_t MaxTextLength = 40;

// Each byte's UTF-8 form, taken from the program's own Windows-1252 mapping.
struct Utf8Table {
    struct Entry {
        // A Windows-1252 character needs at most three bytes in UTF-8 (the euro sign is E2 82 AC),
        // so the copy in the constructor fits.
        char bytes[4];
        std::uint8_t length;
    };
    std::array<Entry, 256> entries{};

    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            // This overload takes a single code point. The one for Windows-1252 text reads this
            // very table, so it cannot help to build it.
            AppendUtf8(Windows1252CodePoint(static_cast<unsigned char>(b)), utf8);
            Entry& e = entries[static_cast<std::size_t>(b)];
            e.length = static_cast<std::uint8_t>(utf8.size());
            std::memcpy(e.bytes, utf8.data(), utf8.size());
        }
    }
};

const Utf8Table& Table() {
    // Built once, at the first text that is not plain ASCII.
    static const Utf8Table table;
    return table;
}

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// UTF-8 into Windows-1252 bytes; on failure `why` says what is wrong.
bool ToWindows1252Bytes(std::string_view utf8, std::string& out, std::string& why) {
    // After a failure out holds the part converted so far, so callers must look at the result
    // before using it.
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        char32_t c = 0;
        // The index moves on only at the end of the pass, so that the message below can quote the
        // character's whole byte sequence.
        const std::size_t length = DecodeUtf8(utf8, i, c);
        if (length == 0) {
            why = "el texto no es UTF-8 válido";
            return false;
        }
        const int windows = Windows1252ByteFor(c);
        if (windows < 0) {
            char code[16];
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

// Header writes these texts and CheckHeader compares cells with them byte for byte, so a changed
// word makes files with the old one fail the check.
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
    // Plain ASCII is the same in both encodings and is appended in one piece, without the table.
    for (char c : windows1252) ascii &= static_cast<unsigned char>(c) < 0x80;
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

void SheetWriter::Windows1252Text(std::string_view bytes) {
    // The buffer is kept between calls and AppendUtf8 adds to what is there, so it must be emptied
    // first.
    utf8_.clear();
    AppendUtf8(bytes, utf8_);
    Text(utf8_);
}

// The column must be below 17: past the twelve captions it indexes the headings without a check.
std::string CaptionQuoted(std::size_t column) {
    return Quoted(column < FieldColumns ? std::string(PanelRows[column].caption) : EmployeeHeadings()[column]);
}

void EmployeeRowWriter::Header() {
    for (const std::string& heading : EmployeeHeadings()) sheet_.Text(heading);
    sheet_.EndRow();
}

bool EmployeeRowWriter::Row(const TEmpleado& e) {
    for (const PanelRow& row : PanelRows) {
        if (row.IsNumber()) {
            sheet_.Number(e.*row.number);
            continue;
        }
        sheet_.Windows1252Text((e.*row.text).View());
    }

    // The five figures of the sheet, computed in its order; an overflow at
    // any step leaves all five empty.
    Extended pay[PayColumns];
    // pay is filled only after ComputePayAmounts has returned. After an EOverflow it holds no
    // values, and this flag keeps the loop below from reading them.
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
    // Five cells are written either way, so the row stays as wide as its header.
    for (std::size_t i = 0; i < PayColumns; ++i) {
        if (computed)
            sheet_.Money(pay[i]);
        else
            sheet_.Empty();
    }
    sheet_.EndRow();
    return computed;
}

namespace {

// Nothing but spaces and tabs.
bool IsBlank(std::string_view cell) { return cell.find_first_not_of(" \t") == std::string_view::npos; }

// The row's cells without the empty ones after the `columns` expected (and,
// in a sheet, with the empty ones it does not store).
std::size_t CountedCells(const InputRows& row, std::size_t columns) {
    // With 12 columns expected, a row of 15 cells whose last three are blank counts as 12. If the
    // fifteenth holds something it counts as 15, and the row is refused.
    std::size_t count = row.CellCount();
    while (count > columns && IsBlank(row.Cell(count - 1))) --count;
    if (count < columns && row.MissingCellsAreEmpty()) count = columns;
    return count;
}

// A sheet's row can count as complete while storing fewer cells, so an index past its end gives an
// empty cell here, and KindOf calls it Text so that it raises no problem.
std::string_view CellOf(const InputRows& row, std::size_t i) {
    return i < row.CellCount() ? row.Cell(i) : std::string_view();
}

InputRows::CellKind KindOf(const InputRows& row, std::size_t i) {
    return i < row.CellCount() ? row.Kind(i) : InputRows::CellKind::Text;
}

// Why a cell of a sheet cannot go into a field as the clerk saw it, or
// empty when it can: a logical value is no text and no number, a date no
// number, and a refused cell says its own reason.
std::string KindProblem(const InputRows& row, std::size_t i, bool numberField) {
    using Kind = InputRows::CellKind;
    // The result is joined straight to the quoted caption, which is why each reason starts with a
    // space and has no subject.
    switch (KindOf(row, i)) {
        case Kind::Text:
        case Kind::Number: return {};
        // In a text field a date is accepted and stored as the text Cell() gives.
        case Kind::Date: return numberField ? " es una fecha (" + std::string(row.Cell(i)) + "), no un número" : "";
        case Kind::Boolean:
            return " es un valor lógico (" + std::string(row.Cell(i)) + "), no " +
                   (numberField ? "un número" : "un texto") + "; escríbalo como se quiere guardar";
        case Kind::Refused: return " " + std::string(row.Cell(i));
    }
    return {};
}

// A cell's text as UTF-8, for a message.
std::string AsUtf8(std::string_view cell, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return std::string(cell);
    std::string text;
    AppendUtf8(cell, text);
    return text;
}

// A cell's text as the Windows-1252 bytes a record holds.
bool AsWindows1252(std::string_view cell, TextEncoding encoding, std::string& bytes, std::string& why) {
    if (encoding == TextEncoding::Utf8) return ToWindows1252Bytes(cell, bytes, why);
    bytes.assign(cell);
    return true;
}

// The Windows-1252 bytes that stand for control characters: C0 but the tab,
// DEL, and the five bytes Windows-1252 leaves to C1 controls.
bool IsControlByte(unsigned char b) {
    return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// A line feed gives "U+000A, salto de línea"; control characters without a name here show just
// their code.
std::string ControlName(unsigned char b) {
    const char32_t c = Windows1252CodePoint(b);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string name = code;
    if (b == '\n') name += ", salto de línea";
    if (b == '\r') name += ", retorno de carro";
    if (b == 0) name += ", NUL";
    return name;
}

}  // namespace

void CheckHeader(const InputRows& header, TextEncoding encoding, std::vector<CellProblem>& problems,
                 std::size_t& columns) {
    const std::vector<std::string>& headings = EmployeeHeadings();
    // No heading is blank: blank cells after the last one are not columns,
    // in a sheet (saved with a wider used range) as in a CSV file (whose
    // header line then ends in separators).
    std::size_t count = header.CellCount();
    while (count > 0 && IsBlank(header.Cell(count - 1))) --count;
    // Any other count falls back to 12, so the headings that are there are still compared and the
    // data rows have a width to be held to.
    columns = count == FieldColumns + PayColumns ? count : FieldColumns;
    if (count != FieldColumns && count != FieldColumns + PayColumns) {
        // The problem is placed at the first missing or surplus column: 10 headings give column
        // 11, and 15 give column 13.
        problems.push_back({static_cast<int>(std::min(count, FieldColumns) + 1),
                            "la cabecera tiene " + CountOf(static_cast<long>(count), "columna", "columnas") +
                                "; se esperaban 12 (o 17, con las del sueldo)"});
    }
    for (std::size_t i = 0; i < std::min(count, columns); ++i) {
        const std::string cell = AsUtf8(CellOf(header, i), encoding);
        // A refused cell holds the reason for its refusal, not a heading, so it is reported
        // without a comparison.
        if (KindOf(header, i) == InputRows::CellKind::Refused)
            problems.push_back({static_cast<int>(i + 1), "la cabecera no es la de empleados: la celda " + cell});
        else if (cell != headings[i])
            problems.push_back({static_cast<int>(i + 1), "la cabecera no es la de empleados: se esperaba " +
                                                             Quoted(headings[i]) + ", no " + Quoted(cell)});
    }
}

// A row with no cells at all counts as empty too.
bool IsEmptyRow(const InputRows& row) {
    for (std::size_t i = 0; i < row.CellCount(); ++i)
        if (!IsBlank(row.Cell(i))) return false;
    return true;
}

// Checks the cell count, then the seven texts, then the five numbers. A refused cell adds its
// problem and the loop goes on, so one call reports the faults of the whole row. Pay columns count
// towards the width, but their values are not read.
void RecordFromRow(const InputRows& row, std::size_t columns, const CellReading& reading, TEmpleado& record,
                   std::vector<CellProblem>& problems, std::vector<MarkedCell>* undecided) {
    const std::size_t count = CountedCells(row, columns);
    if (count != columns) {
        problems.push_back({static_cast<int>(std::min(count, columns) + 1),
                            "la fila tiene " + CountOf(static_cast<long>(count), "columna", "columnas") +
                                "; se esperaban " + std::to_string(columns)});
        // With a wrong count the cells cannot be matched to fields, so none is read.
        return;
    }
    // These buffers keep their memory from row to row; each is emptied or assigned anew before it
    // is used for a cell.
    thread_local std::string bytes;
    thread_local std::string normalized;
    std::string why;
    for (std::size_t i = 0; i < TextColumns; ++i) {
        if (const std::string kind = KindProblem(row, i, false); !kind.empty()) {
            problems.push_back({static_cast<int>(i + 1), CaptionQuoted(i) + kind});
            continue;
        }
        if (!AsWindows1252(CellOf(row, i), reading.encoding, bytes, why)) {
            problems.push_back({static_cast<int>(i + 1), CaptionQuoted(i) + ": " + why});
            continue;
        }
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (!IsControlByte(b)) continue;
            problems.push_back(
                {static_cast<int>(i + 1), CaptionQuoted(i) + " tiene un carácter de control (" + ControlName(b) +
                                              "), que la ventana no escribe y la hoja impresa no muestra"});
            // Leaves only the loop over characters: one control character is reported per cell,
            // and the length is still checked. The text may even be stored, but the added problem
            // already marks the record as not good.
            break;
        }
        // Measured after conversion, when each character is one byte: an é that took two bytes in
        // UTF-8 counts once.
        if (bytes.size() > MaxTextLength) {
            problems.push_back({static_cast<int>(i + 1),
                                CaptionQuoted(i) + " tiene " + std::to_string(bytes.size()) + " caracteres; caben 40"});
            continue;
        }
        (record.*PanelRows[i].text).Store(bytes);
    }
    for (std::size_t column = TextColumns; column < FieldColumns; ++column) {
        const std::string_view cell = CellOf(row, column);
        const auto refuse = [&](const std::string& reason) {
            problems.push_back({static_cast<int>(column + 1), CaptionQuoted(column) + reason});
        };
        if (const std::string kind = KindProblem(row, column, true); !kind.empty()) {
            refuse(kind);
            continue;
        }
        // As the panel: blanks at the ends ignored, empty is 0; a decimal
        // comma is read as the file's mark says.
        if (!AsWindows1252(cell, reading.encoding, bytes, why)) {
            refuse(" no es un número válido: " + Quoted(cell));
            continue;
        }
        // A typed number already comes with a decimal point. Classified as text, 7.125 would be
        // taken for a possible thousands group and refused or put off, so it gets an empty
        // reading.
        const MarkReading marks =
            KindOf(row, column) == InputRows::CellKind::Number ? MarkReading{} : ClassifyMarks(bytes);
        if (marks.kind != MarkKind::None) {
            // Makes a trial text to see whether the cell is a number apart from its marks. For
            // 1.234,50 both marks are dropped, giving 123450, which passes, so the refusal below
            // can speak of thousands separators; letters among the digits get the plain "not a
            // valid number" message instead.
            normalized.clear();
            for (char c : bytes)
                if (marks.kind != MarkKind::Thousands || (c != '.' && c != ','))
                    normalized.push_back(c == ',' ? '.' : c);
            if (!IsNumberFieldText(normalized)) {
                refuse(" no es un número válido: " + Quoted(AsUtf8(cell, reading.encoding)));
                continue;
            }
            // While the file's mark is unknown, the cell is read with its own mark as the decimal
            // one and noted for the caller: 7.125 is stored as 7.125 for now, though it may mean
            // 7125. A Thousands cell is not put off, since no decimal mark would make it
            // acceptable.
            if (marks.kind != MarkKind::Thousands && undecided && reading.decimal == 0) {
                undecided->push_back({static_cast<int>(column + 1), marks, AsUtf8(cell, reading.encoding)});
            } else {
                std::string reason;
                // Refuses every Thousands reading, so the trial text without its marks never
                // reaches the record. On success it writes normalized again from the cell's own
                // text.
                if (!ReadDecimalMark(AsUtf8(cell, reading.encoding), marks, reading.decimal, normalized, reason)) {
                    refuse(" " + reason);
                    continue;
                }
            }
            bytes = normalized;
        } else if (!IsNumberFieldText(bytes)) {
            refuse(" no es un número válido: " + Quoted(AsUtf8(cell, reading.encoding)));
            continue;
        }
        Extended value = 0;
        // The result is not looked at because the text has already passed IsNumberFieldText on
        // either path.
        ParseNumber(TrimBlanks(std::string_view(bytes)), value);
        try {
            // The parsed value has a wider range than the record's field, so a well-formed number
            // can still overflow at this step.
            Narrow(value, record.*PanelRows[column].number);
        } catch (const EOverflow&) {
            refuse(" es demasiado grande para guardarse: " + Quoted(AsUtf8(cell, reading.encoding)) +
                   " (Floating point overflow)");
        }
    }
}

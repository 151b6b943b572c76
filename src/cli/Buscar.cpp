#include "cli/Buscar.h"
#include <algorithm>
#include <array>
#include <ostream>
#include <vector>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "sheets/EmployeeColumns.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "sheets/Utf8.h"
#include "data/EmployeeMatch.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "data/RecordFile.h"
#include "data/Windows1252.h"
#include "operations/PayComputation.h"

namespace {

constexpr int ExitNoneMatched = 1;
constexpr int ExitTrouble = 2;  // grep's status for an error, never "none matched"

constexpr std::size_t Columns = 5;
using Row = std::array<std::string, Columns>;
const Row Headings = {"Nº", "Nombre", "Cédula", "Cargo", "Sueldo Líquido"};
// Numbers to the right, texts to the left.
constexpr std::array<bool, Columns> RightAligned = {true, false, false, false, true};

// The argument as Windows-1252 bytes: UTF-8 as a terminal types it, or
// already Windows-1252 (a Latin-1 terminal) when it is no UTF-8. False when
// it holds a character no record can hold.
bool SearchBytes(const std::string& text, std::string& bytes) {
    if (!IsUtf8(text)) {
        bytes = text;
        return true;
    }
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        i += DecodeUtf8(text, i, c);
        const int b = Windows1252ByteFor(c);
        if (b < 0) return false;
        bytes.push_back(static_cast<char>(b));
    }
    return true;
}

std::string Cell(const ShortString40& field) {
    std::string utf8;
    AppendUtf8(field.View(), utf8);
    return TerminalText(utf8);
}

// The row of record `index`; the pay is empty where the sheet could not
// compute it (`payFailed`).
Row RowOf(std::int64_t index, const TEmpleado& e, bool& payFailed) {
    std::string pay;
    payFailed = false;
    try {
        pay = std::string(TrimBlanks(FormatNumber(ComputePayAmounts(e).liquido, 10, 2)));
    } catch (const EOverflow&) {
        payFailed = true;
    }
    return {std::to_string(index + 1), Cell(e.Nombre), Cell(e.Cedula), Cell(e.Cargo), pay};
}

// Characters on a terminal: every character of a record is one column wide.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void WriteRow(std::ostream& out, const Row& row, const std::array<std::size_t, Columns>& widths) {
    std::string line;
    for (std::size_t c = 0; c < Columns; ++c) {
        const std::string padding(widths[c] - Width(row[c]), ' ');
        if (c > 0) line += "  ";
        if (RightAligned[c]) line += padding;
        line += row[c];
        if (!RightAligned[c] && c + 1 < Columns) line += padding;
    }
    out << line << '\n';
}

}  // namespace

int Buscar(const std::string& dataFile, const std::string& text, std::ostream& out, std::ostream& err) {
    // Messages never go into the data file, nor the table.
    if (IsDataFile(2, dataFile)) return ExitTrouble;
    if (IsDataFile(1, dataFile)) {
        ReportFailure(err, "(salida estándar)",
                      Exception("es el mismo archivo de empleados que se lee; no se escribe encima"));
        return ExitTrouble;
    }
    std::string bytes;
    if (!SearchBytes(text, bytes)) {
        err << "empleados: «" << TerminalText(text)
            << "» tiene un carácter que un archivo de empleados no puede guardar (no es de Windows-1252)\n";
        return ExitUsage;
    }
    const EmployeeSearch search(bytes);
    CommandFailures failures(dataFile);
    TRecordFile archivo;
    TEmpleado empleado;
    std::vector<std::int64_t> matches;
    std::array<std::size_t, Columns> widths{};
    for (std::size_t c = 0; c < Columns; ++c) widths[c] = Width(Headings[c]);
    try {
        archivo.Bind(dataFile);
        archivo.ReopenForReading();
        // Two passes over one reading of the file: the widths first, then the
        // table, so memory stays flat however many employees match.
        bool payFailed = false;
        for (std::int64_t i = 0; !archivo.AtEnd(); ++i) {
            archivo.Seek(i);
            archivo.ReadRecord(empleado);
            if (!search.Matches(empleado)) continue;
            matches.push_back(i);
            const Row row = RowOf(i, empleado, payFailed);
            for (std::size_t c = 0; c < Columns; ++c) widths[c] = std::max(widths[c], Width(row[c]));
        }
        if (!matches.empty()) WriteRow(out, Headings, widths);
        for (const std::int64_t i : matches) {
            archivo.Seek(i);
            archivo.ReadRecord(empleado);
            WriteRow(out, RowOf(i, empleado, payFailed), widths);
            if (payFailed)
                err << "empleados: aviso: registro " << i + 1
                    << ": el sueldo no se pudo calcular (Floating point overflow); queda vacío\n";
        }
        archivo.Close();
    } catch (const std::exception& e) {
        failures.Report(err, e);
        return ExitTrouble;
    }
    out.flush();
    if (!out) {
        err << "empleados: (salida estándar): no se pudo escribir.\n";
        return ExitTrouble;
    }
    return matches.empty() ? ExitNoneMatched : ExitOk;
}

#pragma once
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include "sheets/csv/CsvDialect.h"
#include "sheets/SheetFormat.h"

// The commands of the command line. Each returns the exit status and writes
// its messages (failures, warnings) to `err`, which main() ties to standard
// error.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// `exportar DATOS.orv [SALIDA] [--separador S] [--decimal D] [--formato F]`;
// without an output file, CSV to standard output.
struct ExportOptions {
    CsvDialect dialect;                 // CSV's
    std::optional<SheetFormat> format;  // by default, by the output's extension
};
int Exportar(const std::string& dataFile, const std::optional<std::string>& outputFile, std::ostream& err,
             const ExportOptions& options = {});

// `importar DATOS.orv ENTRADA [--decimal D] [--formato F]`.
struct ImportOptions {
    std::optional<char> decimal;        // CSV's decimal mark, when the file's own cells do not tell it
    std::optional<SheetFormat> format;  // by default, by the input's extension
};
int Importar(const std::string& dataFile, const std::string& inputFile, std::ostream& err,
             const ImportOptions& options = {});

// `imprimir DATOS.orv --pdf SALIDA.pdf | --impresora NOMBRE | --recibos CARPETA [--fuente NOMBRE]
// [--tamaño PUNTOS]`; the print layer also prints the totals of `resumen` for the command line.
enum class PrintedDocument {
    Listing,  // "Imprimir todos los Empleados"
    Slips,    // one "Imprimir Empleado" PDF per employee, into a new folder
    Totals,   // the totals of `resumen`, one page
};
struct PrintOptions {
    PrintedDocument document = PrintedDocument::Listing;
    std::string folder;   // the slips' new folder
    std::string pdf;      // a PDF file, or
    std::string printer;  // a printer of the system (CUPS)
    std::string font;     // empty: the window's default printing font
    int points = 0;       // 0: its size
};
// The command itself is in the print layer's command line (cliprint/Imprimir.h).

// "empleados: FILE: MESSAGE." on `err`, the message as the error box shows
// it (the program's own text for the code, followed by "."), then, for a
// file's error code, what usually causes it, in Spanish ("I/O error 32.
// Otra copia del programa ..."); returns ExitFailed.
int ReportFailure(std::ostream& err, const std::string& file, const std::exception& failure);

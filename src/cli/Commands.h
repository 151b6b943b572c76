#pragma once
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>

// The commands of the command line. Each returns the exit status and writes
// its messages (failures, warnings) to `err`, which main() ties to standard
// error.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// `exportar DATOS.orv [SALIDA.csv]`; without an output file, to standard output.
int Exportar(const std::string& dataFile, const std::optional<std::string>& csvFile, std::ostream& err);

// `importar DATOS.orv ENTRADA.csv`.
int Importar(const std::string& dataFile, const std::string& csvFile, std::ostream& err);

// `imprimir DATOS.orv --pdf SALIDA.pdf | --impresora NOMBRE [--fuente NOMBRE] [--tamaño PUNTOS]`.
struct PrintOptions {
    std::string pdf;      // a PDF file, or
    std::string printer;  // a printer of the system (CUPS)
    std::string font;     // empty: the window's default printing font
    int points = 0;       // 0: its size
};
int Imprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err);

// "empleados: FILE: MESSAGE." on `err`, the message as the error box shows
// it (the program's own text for the code, followed by "."); returns ExitFailed.
int ReportFailure(std::ostream& err, const std::string& file, const std::exception& failure);

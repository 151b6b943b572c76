#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include "sheets/csv/CsvDialect.h"
#include "sheets/SheetFormat.h"
#include "operations/PayTotals.h"

// `empleados resumen DATOS.orv [SALIDA.csv|.xlsx|.ods] [--separador S]
// [--decimal D]`: the payroll's totals ("Resumen de sueldos"), as an aligned
// table on standard output, or written to `output` as a sheet of `format`
// (a PDF is the print layer's: `imprimir`).
int Resumen(const std::string& dataFile, const std::optional<std::string>& output, SheetFormat format,
            const CsvDialect& dialect, std::ostream& out, std::ostream& err);

// The totals as a sheet: a row of titles, a row per total, then the notes of
// what they leave out, one a row. Written to `path` whole or not at all
// (cli/OutputFile.h); throws on failure.
void WritePayTotalsFile(const std::string& path, const std::string& dataFile, SheetFormat format,
                        const CsvDialect& dialect, const PayTotals& totals);

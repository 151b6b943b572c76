#pragma once
#include <iosfwd>
#include <string>
#include <vector>
#include "cli/CommandLine.h"
#include "sheets/csv/CsvDialect.h"
#include "sheets/SheetFormat.h"
#include "operations/PayTotals.h"

// `empleados resumen DATOS.orv [SALIDA.csv|.xlsx|.ods|.pdf] [--separador S]
// [--decimal D]`: the payroll's totals ("Resumen de sueldos"), as an aligned
// table on standard output, or written to SALIDA (the PDF through the print
// layer, `imprimir`). `args` start with "resumen".
int RunResumen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PrintingCommand& imprimir);

// The totals as a sheet: a row of titles, a row per total, then the notes of
// what they leave out, one a row. Written to `path` whole or not at all
// (cli/OutputFile.h); throws on failure.
void WritePayTotalsFile(const std::string& path, const std::string& dataFile, SheetFormat format,
                        const CsvDialect& dialect, const PayTotals& totals);

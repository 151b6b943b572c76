#pragma once
#include <iosfwd>
#include <string>
#include "cli/CommandLine.h"
#include "operations/MonthClosing.h"

// `empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]`: the month kept
// beside the data file, then the next month started (operations/MonthClosing.h);
// its documents printed by `imprimir`. `month` is "AAAA-MM" (IsMonthName).
int CerrarMes(const std::string& dataFile, const std::string& month, bool startNextMonth, std::ostream& out,
              std::ostream& err, const PrintingCommand& imprimir);

// The closing itself, as both front ends run it: the month kept with its
// documents (the listing and the totals' page in the default font, the
// slips, resumen.csv) printed by `imprimir`, whose messages go to `err`;
// then, if `startNextMonth`, the reset. Throws as CloseMonth does, or
// Exception("no se pudo escribir ...") when a document fails.
MonthClosing CloseMonthWithDocuments(const std::string& dataFile, const std::string& month, bool startNextMonth,
                                     const PrintingCommand& imprimir, std::ostream& err);

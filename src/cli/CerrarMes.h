#pragma once
#include <iosfwd>
#include <string>
#include <vector>
#include "cli/CommandLine.h"

// `empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]`: the month kept
// beside the data file, then the next month started (operations/MonthClosing.h);
// its documents printed by `imprimir`. `args` start with "cerrar-mes".
int RunCerrarMes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PrintingCommand& imprimir);

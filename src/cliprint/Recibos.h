#pragma once
#include <iosfwd>
#include <string>

class CommandFailures;
class TPrinter;
struct ProgramState;

// `empleados imprimir DATOS.orv --recibos CARPETA`: a PDF per employee in
// the new folder CARPETA (print/PaySlips.h), on `printer` with its font;
// state.Archivo is open. Returns the exit status; a slip whose pay stopped
// part-way is told as a warning.
int ImprimirRecibos(ProgramState& state, TPrinter& printer, const std::string& dataFile, const std::string& folder,
                    CommandFailures& failures, std::ostream& err);

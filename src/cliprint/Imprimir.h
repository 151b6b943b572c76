#pragma once
#include <iosfwd>
#include <string>
#include "cli/Commands.h"

// `empleados imprimir`: the document of "Imprimir todos los Empleados", page
// for page, into a PDF file or onto a printer of the system, without a
// window and without a display. Returns the exit status; its messages go to
// `err`.
int Imprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err);

#pragma once
#include <iosfwd>
#include <string>

// `empleados buscar DATOS.orv TEXTO`: the employees whose name or identity
// card holds TEXTO (data/EmployeeMatch.h), as an aligned table on `out`:
// Nº, Nombre, Cédula, Cargo and Sueldo Líquido as the pay sheet prints it.
// The file is read as exportar reads it, beside a window that holds it.
// As grep: 0 when any employee matched, 1 when none did, 2 on trouble (a
// text the file cannot hold, a file that cannot be read).
int Buscar(const std::string& dataFile, const std::string& text, std::ostream& out, std::ostream& err);

#pragma once
#include <iosfwd>
#include <string>

// `empleados meses DATOS.orv`: the months kept beside the data file, each
// with its employees, its total net pay and whether its files match its
// SHA256SUMS; exit 1 when any does not.
int Meses(const std::string& dataFile, std::ostream& out, std::ostream& err);

#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `empleados meses DATOS.orv`: the months kept beside the data file, each
// with its employees, its total net pay and whether its files match its
// SHA256SUMS; exit 1 when any does not. `args` start with "meses".
int RunMeses(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

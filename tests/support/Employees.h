#pragma once
#include <string>
#include <vector>
#include "data/TEmpleado.h"

// The employees the tests build, one set for the tests of every layer.

// A record with the given name and ordinary hours and price, other fields empty.
TEmpleado Record(const std::string& nombre, long double horasComunes = 0, long double precioHoraComun = 0);

// Record number `i` of a file: "Empleado i", a Cargo and the filler byte
// that differ from one number to the next, no numbers.
TEmpleado Numbered(int i);

// A record with the given name and all five numbers, other texts empty.
TEmpleado PaidEmployee(const std::string& nombre, long double horas, long double precio, long double extras,
                       long double precioExtra, long double adelantos);

// The same with every text of the pay sheet filled in (a contador on Av. Italia).
TEmpleado SheetEmployee(const std::string& nombre, long double horas, long double precio, long double extras,
                        long double precioExtra, long double adelantos);

// Employee number `i` of a payroll: every text and all five numbers set, the
// hours and prices varying with `i`.
TEmpleado PayrollEmployee(int i);

// One Record per name, in order.
std::vector<TEmpleado> Named(const std::vector<std::string>& names);

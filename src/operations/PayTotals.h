#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "data/TEmpleado.h"
#include "operations/ExactCents.h"

class TRecordFile;

// The totals of a payroll ("Resumen de sueldos"): each one the exact sum of
// the amounts as each employee's pay sheet prints them, to the cent. An
// employee whose sheet cannot print an amount with two decimals (the
// exponent form of 10^36 and more) or whose pay fails (the sheet stops
// there) is left out of every total, and named: a total never silently
// includes a wrong or missing amount.
struct PayTotals {
    struct LeftOut {
        std::int64_t record = 0;  // from 1
        std::string nombre;       // UTF-8
        std::string why;          // Spanish, UTF-8: "el Sueldo Bruto no se puede calcular ..."
    };
    std::int64_t employees = 0;  // records read
    std::int64_t included = 0;   // those in the totals
    ExactCents bruto, irp, disse, bps, descuentos, adelantos, liquido;
    std::vector<LeftOut> leftOut;
};

// Adds record number `record` (from 1) to `totals`.
void AddToPayTotals(PayTotals& totals, std::int64_t record, const TEmpleado& empleado);

// The totals of every record of `archivo`, open (for reading or writing);
// the file's errors pass through.
PayTotals ComputePayTotals(TRecordFile& archivo);

// The rows of the totals as the program shows and writes them, in order:
// "Empleados" and the count, then each amount's caption and its total
// (decimal point).
struct PayTotalsRow {
    std::string caption;  // UTF-8
    std::string value;
    bool money = true;
};
std::vector<PayTotalsRow> PayTotalsRows(const PayTotals& totals);

// What the totals leave out, one Spanish sentence each (UTF-8), the first
// saying how many employees the totals hold; empty when they hold them all.
std::vector<std::string> PayTotalsNotes(const PayTotals& totals);

// The totals as a small table of text lines, captions left and amounts
// right-aligned in columns of characters, then the notes: what the command
// line prints (the printed page lines the amounts up by their measure).
std::vector<std::string> PayTotalsTable(const PayTotals& totals);

#pragma once
#include "operations/PayTotals.h"
#include "print/PaySheet.h"

class TPrinter;

// The printed page of the payroll's totals ("Resumen de sueldos"), in the
// listing's layout: its heading, the table of totals (the amounts lined up
// at their right edges) and what they leave out, the footer; printed in a
// job of its own on `printer`, as PrintDocument prints.
void PrintTotalsPage(TPrinter& printer, const PayTotals& totals);

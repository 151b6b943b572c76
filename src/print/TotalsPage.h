#pragma once
#include "operations/PayTotals.h"
#include "print/PaySheet.h"

// The printed page of the payroll's totals ("Resumen de sueldos"), in the
// listing's layout: its heading, the table of totals and what they leave
// out, the footer.
void WriteTotalsPage(const PayTotals& totals, const LineWriter& writeLine);

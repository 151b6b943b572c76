/*
 * Computes one employee's pay in steps that share the scratch sueldo_: Gross fills it, Deduction
 * reads it and Net overwrites it, so deductions must be taken between those two.
 */
#include "operations/PayComputation.h"

Extended PayComputation::Gross() {
    const Extended ordinary = Widen(empleado_.PrecioHoraComun) * Widen(empleado_.HorasComunes);
    const Extended overtime = Widen(empleado_.PrecioHoraExtra) * Widen(empleado_.HorasExtras);
    Narrow(overtime + ordinary, sueldo_);
    return Widen(sueldo_);
}

Extended PayComputation::Deduction(Extended rate) const { return Widen(sueldo_) * rate; }

Extended PayComputation::Net() {
    const Extended gross = Widen(sueldo_);
    const Extended product = gross * TasaTotal;
    Narrow(gross - product, sueldo_);
    // Starts from the value just rounded, so subtracting deductions and advances at once could
    // give another last digit.
    Narrow(Widen(sueldo_) - Widen(empleado_.AdelantosPedidos), sueldo_);
    return Widen(sueldo_);
}

PayAmounts ComputePayAmounts(const TEmpleado& empleado) {
    PayComputation pay(empleado);
    PayAmounts amounts;
    amounts.bruto = pay.Gross();
    amounts.irp = pay.Deduction(TasaIRP);
    amounts.disse = pay.Deduction(TasaDISSE);
    amounts.bps = pay.Deduction(TasaBPS);
    amounts.liquido = pay.Net();
    return amounts;
}

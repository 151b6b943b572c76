#pragma once
#include "data/Real48.h"
#include "data/TEmpleado.h"

// The pay statement of one employee, computed in extended precision from its
// record. Sueldo is the six-byte scratch the amounts pass through, one per
// computation; its three stores round to the six-byte real (and may throw
// EOverflow). The steps are separate because the printed sheet writes its
// lines between them: a failure in a later step leaves the earlier lines on
// paper.

// The rates, each the extended value nearest its decimal.
inline constexpr Extended TasaIRP = 0.0325L;
inline constexpr Extended TasaDISSE = 0.03L;
inline constexpr Extended TasaBPS = 0.13L;
// The three together, a constant of its own: the net pay uses it.
inline constexpr Extended TasaTotal = 0.1925L;

class PayComputation {
public:
    // Reads `empleado` at each step: it must outlive the computation.
    explicit PayComputation(const TEmpleado& empleado) : empleado_(empleado) {}
    explicit PayComputation(TEmpleado&&) = delete;

    // Gross = overtime pay + ordinary pay, stored into Sueldo; returns the stored value.
    Extended Gross();
    // Sueldo (as stored) × rate, never stored.
    Extended Deduction(Extended rate) const;
    // Sueldo := Sueldo − Sueldo × combined rate, then Sueldo := Sueldo − advances;
    // returns the stored net pay.
    Extended Net();

    // The scratch as the last step left it.
    const Real48& Sueldo() const { return sueldo_; }

private:
    const TEmpleado& empleado_;
    Real48 sueldo_;
};

// The five amounts of a pay sheet, in the sheet's order of computation.
struct PayAmounts {
    Extended bruto = 0, irp = 0, disse = 0, bps = 0, liquido = 0;
};
// All five at once; throws EOverflow where the sheet would stop.
PayAmounts ComputePayAmounts(const TEmpleado& empleado);

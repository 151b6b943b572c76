/*
 * Carries one employee's pay through state.Sueldo: ComputeGross fills it, and Deduction must be
 * called before ComputeNet replaces the gross with the net.
 */
#include "print/PayComputation.h"

Extended ComputeGross(ProgramState& state) {
    const TEmpleado& e = state.Empleado;
    const Extended ordinary = Widen(e.PrecioHoraComun) * Widen(e.HorasComunes);
    const Extended overtime = Widen(e.PrecioHoraExtra) * Widen(e.HorasExtras);
    Narrow(overtime + ordinary, state.Sueldo);
    return Widen(state.Sueldo);
}

Extended Deduction(const ProgramState& state, Extended rate) { return Widen(state.Sueldo) * rate; }

Extended ComputeNet(ProgramState& state) {
    const Extended gross = Widen(state.Sueldo);
    const Extended product = gross * TasaTotal;
    // With gross 1000 and advances 100, Sueldo becomes 807.5, then 707.5; each store rounds.
    Narrow(gross - product, state.Sueldo);
    Narrow(Widen(state.Sueldo) - Widen(state.Empleado.AdelantosPedidos), state.Sueldo);
    return Widen(state.Sueldo);
}

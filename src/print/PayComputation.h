#pragma once
#include "data/ProgramState.h"
#include "data/Real48.h"

// The pay statement of one employee, computed in extended precision from the
// record in state.Empleado. Sueldo is the six-byte scratch the amounts pass
// through; its three stores round to the six-byte real (and may throw
// EOverflow). The steps are separate because the sheet prints between them:
// a failure in a later step leaves the earlier lines on paper.

// The rates, each the extended value nearest its decimal.
inline constexpr Extended TasaIRP = 0.0325L;
inline constexpr Extended TasaDISSE = 0.03L;
inline constexpr Extended TasaBPS = 0.13L;
// The three together, a constant of its own: the net pay uses it.
inline constexpr Extended TasaTotal = 0.1925L;

// Gross = overtime pay + ordinary pay, stored into Sueldo; returns the stored value.
Extended ComputeGross(ProgramState& state);
// Sueldo (as stored) × rate, never stored.
Extended Deduction(const ProgramState& state, Extended rate);
// Sueldo := Sueldo − Sueldo × combined rate, then Sueldo := Sueldo − advances;
// returns the stored net pay.
Extended ComputeNet(ProgramState& state);

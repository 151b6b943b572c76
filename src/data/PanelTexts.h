#pragma once
#include <array>
#include <QString>
#include "data/ProgramState.h"

// The twelve panel texts, in panel row order: Edit1 .. Edit12.
using PanelTexts = std::array<QString, 12>;

// Reads the twelve texts into state.Empleado: texts in the order Nombre,
// Telefono, Domicilio, FechaNacimiento, FechaIngreso, Cedula, Cargo (each
// cut to 40 Windows-1252 characters), then the five numbers, each parsed
// with its status put in state.Codigo and narrowed (EOverflow on too large).
void ReadPanel(const PanelTexts& texts, ProgramState& state);

// The twelve texts that show state.Empleado; numbers in the panel's format
// (3, 0), each formatted into state.Texto first.
PanelTexts ShowRecord(ProgramState& state);

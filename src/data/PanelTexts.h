#pragma once
#include <array>
#include <QString>
#include "data/ProgramState.h"

// The twelve panel texts, in panel row order: Edit1 .. Edit12.
using PanelTexts = std::array<QString, 12>;

// The captions of the twelve rows, "Nombre" .. "Precio H. Extra".
const std::array<QString, 12>& PanelCaptions();

// The record field of each panel row: Edit1 .. Edit7 hold the texts,
// Edit8 .. Edit12 the numbers.
inline constexpr std::array<ShortString40 TEmpleado::*, 7> PanelTextFields = {
    &TEmpleado::Nombre, &TEmpleado::Domicilio,       &TEmpleado::Telefono,    &TEmpleado::Cargo,
    &TEmpleado::Cedula, &TEmpleado::FechaNacimiento, &TEmpleado::FechaIngreso,
};
inline constexpr std::array<Real48 TEmpleado::*, 5> PanelNumberFields = {
    &TEmpleado::HorasComunes, &TEmpleado::HorasExtras, &TEmpleado::AdelantosPedidos,
    &TEmpleado::PrecioHoraComun, &TEmpleado::PrecioHoraExtra,
};

// Reads the twelve texts into state.Empleado: texts in the order Nombre,
// Telefono, Domicilio, FechaNacimiento, FechaIngreso, Cedula, Cargo (each
// cut to 40 Windows-1252 characters), then the five numbers, each parsed
// with its status put in state.Codigo and narrowed (EOverflow on too large).
void ReadPanel(const PanelTexts& texts, ProgramState& state);

// The twelve texts that show state.Empleado; numbers in the panel's format
// (3, 0), each formatted into state.Texto first.
PanelTexts ShowRecord(ProgramState& state);

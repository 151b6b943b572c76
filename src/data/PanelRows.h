#pragma once
#include <array>
#include "data/TEmpleado.h"

// The field panel, row by row (Edit1 under Label1 is row 0, Edit12 row 11):
// which field of the record each row shows, under which caption, and whether
// it holds a text or a number. Reading the panel, showing a record, the
// number checks, the untouched numbers of Modificar and the captions all
// come from this one table.
struct PanelRow {
    const char* caption;                       // UTF-8
    ShortString40 TEmpleado::*text = nullptr;  // a text row: at most 40 characters
    Real48 TEmpleado::*number = nullptr;       // a number row: a six-byte real
    constexpr bool IsNumber() const { return number != nullptr; }
};

constexpr int PanelRowCount = 12;

inline constexpr std::array<PanelRow, PanelRowCount> PanelRows = {{
    {"Nombre", &TEmpleado::Nombre},
    {"Domicilio", &TEmpleado::Domicilio},
    {"Teléfono", &TEmpleado::Telefono},
    {"Cargo", &TEmpleado::Cargo},
    {"Cédula", &TEmpleado::Cedula},
    {"Fecha Nacimiento", &TEmpleado::FechaNacimiento},
    {"Fecha Ingreso", &TEmpleado::FechaIngreso},
    {"Horas Comunes", nullptr, &TEmpleado::HorasComunes},
    {"Horas Extras", nullptr, &TEmpleado::HorasExtras},
    {"Adelantos pedidos", nullptr, &TEmpleado::AdelantosPedidos},
    {"Precio H. Común", nullptr, &TEmpleado::PrecioHoraComun},
    {"Precio H. Extra", nullptr, &TEmpleado::PrecioHoraExtra},
}};

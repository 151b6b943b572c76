#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "data/Real48.h"

// A length-prefixed text of at most 40 Windows-1252 bytes.
struct ShortString40 {
    std::uint8_t Length = 0;
    std::uint8_t Chars[40] = {};

    // Writes min(size, 40) and those bytes only: the bytes after them keep
    // what an earlier text left there, as the old program's files show.
    void Store(std::string_view bytes);
    // A length byte above 40 (from a file written by something else) reads
    // as the first 40 characters.
    std::string Text() const;
    // The same characters, without a copy (valid while the field lives).
    std::string_view View() const;
};
static_assert(sizeof(ShortString40) == 41);

// One employee: 318 bytes, the on-disk record, byte for byte.
struct TEmpleado {
    ShortString40 Nombre;
    ShortString40 Telefono;
    ShortString40 Domicilio;
    ShortString40 FechaNacimiento;
    ShortString40 FechaIngreso;
    ShortString40 Cedula;
    ShortString40 Cargo;
    std::uint8_t Filler = 0;
    Real48 HorasComunes;
    Real48 HorasExtras;
    Real48 AdelantosPedidos;
    Real48 PrecioHoraComun;
    Real48 PrecioHoraExtra;
};
constexpr std::size_t RecordSize = 318;
static_assert(sizeof(TEmpleado) == RecordSize);
static_assert(offsetof(TEmpleado, Nombre) == 0);
static_assert(offsetof(TEmpleado, Telefono) == 41);
static_assert(offsetof(TEmpleado, Domicilio) == 82);
static_assert(offsetof(TEmpleado, FechaNacimiento) == 123);
static_assert(offsetof(TEmpleado, FechaIngreso) == 164);
static_assert(offsetof(TEmpleado, Cedula) == 205);
static_assert(offsetof(TEmpleado, Cargo) == 246);
static_assert(offsetof(TEmpleado, Filler) == 287);
static_assert(offsetof(TEmpleado, HorasComunes) == 288);
static_assert(offsetof(TEmpleado, HorasExtras) == 294);
static_assert(offsetof(TEmpleado, AdelantosPedidos) == 300);
static_assert(offsetof(TEmpleado, PrecioHoraComun) == 306);
static_assert(offsetof(TEmpleado, PrecioHoraExtra) == 312);

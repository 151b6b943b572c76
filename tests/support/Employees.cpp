/*
 * Builds employee records in layers. Record sets the name, the ordinary hours and their price;
 * PaidEmployee adds the other three numbers; SheetEmployee and PayrollEmployee add texts on top.
 * Numbers go through Narrow, texts through Store. The values depend only on the arguments, so a
 * repeated call builds the same record.
 */
#include "support/Employees.h"
#include "data/Real48.h"

TEmpleado Record(const std::string& nombre, long double horasComunes, long double precioHoraComun) {
    TEmpleado record;
    record.Nombre.Store(nombre);
    Narrow(horasComunes, record.HorasComunes);
    Narrow(precioHoraComun, record.PrecioHoraComun);
    return record;
}

// For i = 3 the Cargo is "23757". The filler byte wraps at 256, so records 0 and 256 share it and
// differ only in the texts.
TEmpleado Numbered(int i) {
    TEmpleado record;
    record.Nombre.Store("Empleado " + std::to_string(i));
    record.Cargo.Store(std::to_string(i * 7919));
    record.Filler = static_cast<std::uint8_t>(i);
    return record;
}

TEmpleado PaidEmployee(const std::string& nombre, long double horas, long double precio, long double extras,
                       long double precioExtra, long double adelantos) {
    TEmpleado e = Record(nombre, horas, precio);
    Narrow(extras, e.HorasExtras);
    Narrow(precioExtra, e.PrecioHoraExtra);
    Narrow(adelantos, e.AdelantosPedidos);
    return e;
}

TEmpleado SheetEmployee(const std::string& nombre, long double horas, long double precio, long double extras,
                        long double precioExtra, long double adelantos) {
    TEmpleado e = PaidEmployee(nombre, horas, precio, extras, precioExtra, adelantos);
    e.Domicilio.Store("Av. Italia 2340");
    e.Telefono.Store("099 123 456");
    e.FechaNacimiento.Store("12/03/1970");
    e.FechaIngreso.Store("01/02/1995");
    e.Cedula.Store("1.234.567-8");
    e.Cargo.Store("Contador");
    return e;
}

TEmpleado PayrollEmployee(int i) {
    // For i = 13: 113 hours at 55, 1 extra hour at 60, advances of 300. The numbers repeat every
    // 420 employees.
    TEmpleado e =
        PaidEmployee("Empleado " + std::to_string(i), 100 + i % 60, 40 + (i % 7) * 2.5L, i % 12, 60, i % 5 * 100);
    e.Domicilio.Store("Calle " + std::to_string(i * 7));
    e.Telefono.Store("09" + std::to_string(100000 + i));
    e.Cargo.Store(i % 2 ? "Cajero" : "Administrativo");
    e.Cedula.Store(std::to_string(1000000 + i));
    // Days run from 1 to 28, without a leading zero.
    e.FechaNacimiento.Store(std::to_string(1 + i % 28) + "/03/1980");
    e.FechaIngreso.Store("01/02/2020");
    return e;
}

std::vector<TEmpleado> Named(const std::vector<std::string>& names) {
    std::vector<TEmpleado> records;
    for (const auto& name : names) records.push_back(Record(name));
    return records;
}

#pragma once
#include <cstdint>
#include <string>
#include "data/RecordFile.h"
#include "data/TEmpleado.h"

// The state every command shares for the life of the program. One instance
// belongs to each main window, so every test starts from a fresh program.
struct ProgramState {
    TEmpleado Empleado;    // the one record buffer
    TRecordFile Archivo;   // the data file
    TRecordFile Auxiliar;  // the scratch file used by deletions
    std::uint8_t ArchivoNuevo = 0;
    std::uint8_t ArchivoAbierto = 0;
    std::int32_t Posicion = 0;  // browse position
    std::string Limite;         // browse edge state: "", "si", "no", "maso"
    std::int32_t PosModificar = 0;
    std::int32_t PosImprimir = 0;
    std::string Texto;        // text of the last number shown
    std::int32_t Codigo = 0;  // status of the last number parsed
    Real48 Sueldo;            // pay scratch of the print commands
};

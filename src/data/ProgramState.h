#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include "data/RecordFile.h"
#include "data/TEmpleado.h"

// A record position a command remembers for a later one. It belongs to the
// file it was found in: once Archivo is bound to a file again ("&Abrir",
// "&Nuevo"), the position names no record and is forgotten.
class RememberedPosition {
public:
    void Remember(std::int64_t record, const TRecordFile& file) {
        record_ = record;
        binding_ = file.Binding();
    }
    // The record, while `file` is still bound to the file it was found in.
    std::optional<std::int64_t> In(const TRecordFile& file) const {
        if (binding_ == 0 || binding_ != file.Binding()) return std::nullopt;
        return record_;
    }

private:
    std::int64_t record_ = 0;
    std::uint64_t binding_ = 0;  // none yet
};

// The state every command shares for the life of the program. One instance
// belongs to each main window, so every test starts from a fresh program.
struct ProgramState {
    TEmpleado Empleado;    // the one record buffer
    TRecordFile Archivo;   // the data file
    TRecordFile Auxiliar;  // the scratch file used by deletions
    std::uint8_t ArchivoNuevo = 0;
    std::uint8_t ArchivoAbierto = 0;
    std::int32_t Posicion = 0;        // browse position
    std::string Limite;               // browse edge state: "", "si", "no", "maso"
    RememberedPosition PosModificar;  // the record Modificar found, to write back
    RememberedPosition PosImprimir;   // the record "Imprimir Empleado" found
    std::string Texto;                // text of the last number shown
    std::int32_t Codigo = 0;          // status of the last number parsed
    Real48 Sueldo;                    // pay scratch of the print commands
};

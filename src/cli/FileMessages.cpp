/*
 * Explains a failed file operation in Spanish by its likely cause. CauseOfFailure looks at the
 * exception's type first and falls back on CauseOfFileError, which goes by the code alone; an
 * empty string from either means there is nothing to add.
 */
#include "cli/FileMessages.h"

#include <cerrno>
#include "data/Errors.h"

std::string CauseOfFileError(int code) {
    switch (code) {
        case InOutCode::FileNotFound: return "No hay ningún archivo con ese nombre.";
        case 3: return "La carpeta no existe, o el nombre no sirve para un archivo.";
        case 4: return "El sistema no deja abrir más archivos a la vez.";
        case InOutCode::AccessDenied: return "No hay permiso para usar ese archivo (o es una carpeta).";
        case InOutCode::DeviceError: return "El disco falló al leer o escribir.";
        case InOutCode::SharingViolation:
            return "Otra copia del programa (una ventana u otra orden) tiene abierto el archivo; ciérrela y vuelva a "
                   "intentarlo.";
        case InOutCode::ReadBeyondEnd:
            return "El último registro del archivo está cortado: el archivo no es un archivo de empleados entero.";
        case InOutCode::DiskFull: return "El disco está lleno.";
        // An errno value carried with 1000 added; on Linux ENOLCK is 37, which makes this 1037.
        case 1000 + ENOLCK:
            return "La carpeta no permite bloquear el archivo (una carpeta de red montada sin bloqueos): el programa "
                   "no lo usa sin esa protección.";
        // An unlisted code gets no explanation instead of a guessed one.
        default: return {};
    }
}

std::string CauseOfFailure(const EInOutError& failure) {
    // The journal's notice, just written to standard error, says why.
    if (dynamic_cast<const EChangeNotSettled*>(&failure)) return {};
    // Tested before the code, because the type tells of the interrupted change, which the general
    // text for a code would not mention.
    if (dynamic_cast<const EPendingChangeNeedsWriteAccess*>(&failure))
        return "Quedó un cambio interrumpido en el archivo; deshacerlo pide permiso para escribir el archivo y su "
               "carpeta: ábralo antes con una cuenta que pueda escribirlo.";
    return CauseOfFileError(failure.ErrorCode);
}

// Removing one record from the data file. The records after it move up
// through the scratch file, as they always did; but the data file itself is
// never cut and refilled in place. Its new contents are written to a
// replacement file in the same folder and renamed over it in one step, so a
// failed step, or the program killed at any moment, leaves the data file with
// either all its records or exactly the records after the removal.
#include <string>
#include "commands/Commands.h"
#include "data/ProgramState.h"

namespace {

constexpr std::size_t MaxNameLength = 259;   // longer names are cut by Bind

// The replacement is built next to the data file: a rename only replaces a
// file in one step within one file system.
std::string ReplacementNameFor(const std::string& dataFile) {
    const std::string suffix = ".borrando";
    if (dataFile.size() + suffix.size() <= MaxNameLength) return dataFile + suffix;
    const std::size_t slash = dataFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : dataFile.substr(0, slash + 1);
    return folder + "Borrando.tmp";
}

void AppendRecord(TRecordFile& file, const TEmpleado& record) {
    file.Seek(file.RecordCount());
    file.WriteRecord(record);
}

// After a failure the half-built replacement is dropped; the error that
// stopped the removal is the one reported.
void Discard(TRecordFile& replacement) {
    try {
        if (replacement.state() == TRecordFile::State::Open) replacement.Close();
    } catch (...) {
    }
    try {
        replacement.Erase();
    } catch (...) {
    }
}

}  // namespace

void RemoveRecord(ProgramState& state, std::int32_t position) {
    TRecordFile& archivo = state.Archivo;
    TRecordFile& auxiliar = state.Auxiliar;
    TEmpleado& empleado = state.Empleado;

    const std::int32_t count = archivo.RecordCount();
    if (count == position + 1) {
        // The last record: cutting the file is a single step already.
        archivo.Seek(position);
        archivo.Truncate();
        return;
    }

    // The tail goes to the scratch file, which then holds exactly the
    // records that move.
    auxiliar.CreateAnew();
    auxiliar.Reopen();
    archivo.Reopen();
    std::int32_t k = 0;
    while (!archivo.AtEnd()) {
        ++k;
        archivo.Seek(position + k);
        archivo.ReadRecord(empleado);
        AppendRecord(auxiliar, empleado);
    }

    TRecordFile replacement;
    replacement.Bind(ReplacementNameFor(archivo.name()));
    try {
        replacement.CreateAnew();
        for (std::int32_t i = 0; i < position; ++i) {
            archivo.Seek(i);
            archivo.ReadRecord(empleado);
            AppendRecord(replacement, empleado);
        }
        auxiliar.Reopen();
        for (k = 0; !auxiliar.AtEnd(); ++k) {
            auxiliar.Seek(k);
            auxiliar.ReadRecord(empleado);
            AppendRecord(replacement, empleado);
        }
        // Our lock on the replacement would refuse the data file's reopen.
        replacement.Close();
        replacement.RenameTo(archivo.name());
    } catch (...) {
        Discard(replacement);
        throw;
    }
    // From here on the data file holds the records after the removal. The
    // reopen takes the lock on the new file and drops the old one.
    archivo.Reopen();
}

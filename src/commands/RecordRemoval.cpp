// Removing one record from the data file. The records after it move up
// through the scratch file, as they always did, and the data file is
// changed in place, so it stays the file the user chose: a symbolic link
// still names it, its other hard links see the change, its mode, owner and
// extended attributes stay, and its folder needs no write permission. The
// record file's journal makes the move all or nothing: the scratch file is
// synced first, and a deletion cut short by a crash or a power cut is
// finished from it by the next open of either file.
#include "commands/Commands.h"
#include <limits>
#include "data/Errors.h"
#include "data/ProgramState.h"

void RemoveRecord(ProgramState& state, std::int64_t position) {
    TRecordFile& archivo = state.Archivo;
    TRecordFile& auxiliar = state.Auxiliar;

    const std::int64_t count = archivo.RecordCount();
    if (count == position + 1) {
        // The last record: cutting the file is a single step already.
        archivo.Seek(position);
        archivo.TruncateDurably();
        return;
    }

    // The move through the scratch file takes a 32-bit record number: a
    // record past it is refused before anything is touched.
    if (position > std::numeric_limits<std::int32_t>::max()) throw EInOutError(InOutCode::NegativeSeek);

    // The scratch file then holds exactly the records that move.
    auxiliar.CreateAnew();
    auxiliar.Reopen();
    archivo.Reopen();
    archivo.RemoveRecordThrough(static_cast<std::int32_t>(position), auxiliar, state.Empleado);
}

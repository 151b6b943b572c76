// Removing one record from the data file. The records after it move up in
// place, so the data file stays the file the user chose: a symbolic link
// still names it, its other hard links see the change, its mode, owner and
// extended attributes stay. The scratch file receives the records that
// move, as it always did. The record file's journal, beside the data file,
// makes the move all or nothing: a deletion cut short by a crash or a power
// cut is undone by the next open of the data file, by any account.
#include "commands/Commands.h"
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

    // The scratch file then holds exactly the records that move.
    auxiliar.CreateAnew();
    auxiliar.Reopen();
    archivo.Reopen();
    archivo.RemoveRecordThrough(position, auxiliar, state.Empleado);
}

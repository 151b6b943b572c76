// Removing one record from the data file. The records after it move up in
// place, so the data file stays the file the user chose: a symbolic link
// still names it, its other hard links see the change, its mode, owner and
// extended attributes stay. The scratch file receives the records that
// move, as it always did. The record file's journal, beside the data file,
// makes the move all or nothing: a deletion cut short by a crash or a power
// cut is undone by the next open of the data file, by any account.
#include "operations/EmployeeChanges.h"
#include "operations/FailedFile.h"

void RemoveEmployee(TRecordFile& archivo, TRecordFile& auxiliar, std::int64_t position, TEmpleado& lastMoved) {
    const FailedFileWitness witness;
    try {
        const std::int64_t count = archivo.RecordCount();
        if (count == position + 1) {
            // The last record: cutting the file is a single step already.
            // Should only its sync fail, the file is cut all the same.
            try {
                archivo.Seek(position);
                archivo.TruncateDurably();
            } catch (const EInOutError& e) {
                bool cut = false;
                try {
                    cut = archivo.RecordCount() == position;
                } catch (...) {}
                EInOutError named = e;
                named.Path = witness.FileOf(e, archivo.name());
                throw EChangeFailed(named, cut);
            }
            return;
        }
        // The scratch file then holds exactly the records that move.
        auxiliar.CreateAnew();
        auxiliar.Reopen();
        archivo.Reopen();
        archivo.RemoveRecordThrough(position, auxiliar, lastMoved);
    } catch (EChangeFailed&) {
        throw;
    } catch (EInOutError& e) {
        if (e.Path.empty()) e.Path = witness.FileOf(e, archivo.name());
        throw;
    }
}

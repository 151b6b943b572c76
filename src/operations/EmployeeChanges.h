#pragma once
#include <cstdint>
#include <functional>
#include "data/Errors.h"
#include "data/RecordFile.h"

// The changes to a data file that both front ends make: the window's
// Ingreso, Modificar and Borrado, and the command line's importar. Each is
// durable: when it returns, the change is on stable storage.
//
// One failure policy for all of them:
//
// - A change that throws has left the data file as it was: the data layer's
//   journal undoes a change cut short, at once or at the next open (see
//   data/RecordJournal.h), and a change already written whose confirmation
//   then failed (the close, where a network disk reports a lost write) is
//   taken back out, so that asking again does not make it twice.
// - Only when even taking it back fails does the change stay: the error
//   then says so (EChangeFailed::Stored), and the caller treats the change
//   as made (the window empties the panel as after an add) while still
//   reporting the failure.
// - A file's failure is an EInOutError whose Path names the file whose call
//   failed: the data file, its journal in the state folder, or the scratch
//   file. Its message is the old run time's, unchanged: the window shows
//   that alone, the command line prints `file: message`.
// - Any other failure (a record source's own) passes through as it is, and
//   the file is left as it was.
class EChangeFailed : public EInOutError {
public:
    EChangeFailed(const EInOutError& cause, bool stored) : EInOutError(cause), Stored(stored) {}
    bool Stored;  // the change is in the data file all the same
};

// Adds `employee` after the last record of `archivo` (open), then closes it.
void AppendEmployee(TRecordFile& archivo, const TEmpleado& employee);

// Writes `employee` over record `position` of `archivo` (open), then closes it.
void ReplaceEmployee(TRecordFile& archivo, std::int64_t position, const TEmpleado& employee);

// Removes record `position` of `archivo` (open): the records after it move
// up one place in the file itself, which keeps its identity (links, mode,
// owner, attributes), through `auxiliar`, the scratch file, which then holds
// exactly the records that moved. `lastMoved` gets the last of them. Both
// files stay open, at position 0. (Removing the last record only cuts the
// file: should its sync fail, EChangeFailed::Stored says whether it is cut.)
void RemoveEmployee(TRecordFile& archivo, TRecordFile& auxiliar, std::int64_t position, TEmpleado& lastMoved);

// Gives the next record to append into its argument, or false at the end.
using ImportedRows = std::function<bool(TEmpleado&)>;

// Appends the `count` records `next` gives at the end of `archivo` (open),
// all or none, written in chunks, then closes it. `next` must then say it
// has no more; any failure (its own included) leaves the file as it was.
void AppendImportedRows(TRecordFile& archivo, std::int64_t count, const ImportedRows& next);

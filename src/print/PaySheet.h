#pragma once
#include <QString>
#include <functional>
#include "data/ProgramState.h"

// The two printed documents, written line by line: each line goes out as
// soon as it is complete, so a failure part-way (an overflow in the pay, a
// file error in the listing) leaves the lines before it written.
using LineWriter = std::function<void(const QString&)>;

// The credit line that closes both documents.
extern const QString FooterLine;

// The pay sheet of the employee in state.Empleado: 27 lines.
void WriteEmployeeSheet(ProgramState& state, const LineWriter& writeLine);

// Told, after each record's block, how many blocks are written; answering
// false ends the listing right there, without the footer.
using ListingProgress = std::function<bool(std::int64_t written)>;

// The listing of the whole data file: the heading, one block of 25 lines per
// record (read from state.Archivo, already reopened at its first record)
// ending in a separator, then the footer; `progress`, if given, is told how
// far it got.
void WriteListing(ProgramState& state, const LineWriter& writeLine, const ListingProgress& progress = {});

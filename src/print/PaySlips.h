#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "data/ProgramState.h"

class TPrinter;

// Told after each slip how many of `count` are written; false cancels.
using SlipProgress = std::function<bool(std::int64_t written, std::int64_t count)>;

// An employee whose pay stopped their slip part-way, as "Imprimir Empleado"
// stops (the slip holds the lines before the failure).
struct StoppedSlip {
    std::int64_t record = 0;  // from 1
    std::string file;         // the slip's name in the folder
    std::string why;          // the pay's error
};

// The pay slips of the records of state.Archivo (open) into `folder`, a
// new folder: one PDF per employee, each the document "Imprimir Empleado"
// prints for them (WriteEmployeeSheet), on `printer` with its font, named
// by SlipFileName (operations/SlipNames.h). The folder appears whole or not
// at all (operations/StagedFolder.h): a failure throws and a Cancel
// returns false, both leaving nothing. Every slip is synced. `beforeCommit`,
// if given, runs once every slip is written, before the folder takes its
// name: a command closes the data file there, so a failure of that close
// leaves no folder either.
bool WritePaySlips(ProgramState& state, TPrinter& printer, const std::string& folder, std::vector<StoppedSlip>& stopped,
                   const SlipProgress& progress = {}, const std::function<void()>& beforeCommit = {});

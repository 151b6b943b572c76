#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

class TForm1;

// The commits that Button1 runs, one per mode, and the pieces they share.
// They act on the window's controls and the program's shared state.
void AddEmployee(TForm1& form);
void FindEmployee(TForm1& form);
void DeleteEmployee(TForm1& form);
void ModifyEmployee(TForm1& form);

// Back to the first step of Buscar or Modificar, as "Nueva Búsqueda" and
// "Nueva Modificación" go back, without touching the data file.
void BackToNameStep(TForm1& form);

// Shows record `record` (from 0) in Listado, as ">" and "<" show one: its
// number beside the heading, its fields on the panel, the browse position
// on it, so the next ">" or "<" goes on from there (the list window's rows).
void ShowRecordInListado(TForm1& form, std::int64_t record);

// A count as the progress window's bar takes it: the bar counts in int, and a
// file of more records fills it at that many.
inline int ProgressSteps(std::int64_t n) {
    return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
}

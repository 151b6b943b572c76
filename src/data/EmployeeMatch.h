#pragma once
#include <string>
#include <string_view>
#include "data/TEmpleado.h"

// Finding employees by any part of their name or identity card, the one rule
// of the list window's "Buscar:" box and of `empleados buscar`. Texts are
// the records' Windows-1252 bytes; nothing here needs Qt.
//
// Both the search and the name are folded before the name is searched:
// letters to lower case and without their accents (á → a, Ñ → n, ç → c,
// ª → a, º → o, æ → ae, ß → ss), every run of blanks (space, tab, no-break
// space) to one space, no blanks at either end. So "perez" finds
// "Juan  Pérez" and "juan p" finds it too. An identity card is searched with
// dots, dashes and blanks left out of both: "1234" and "1.234" find
// "1.234.567-8". A search that folds to nothing matches every employee.

// `text` folded as a name is, appended to `out`.
void AppendFoldedName(std::string_view text, std::string& out);
// `text` folded as an identity card is (folded as a name, without dots,
// dashes and blanks), appended to `out`.
void AppendFoldedCard(std::string_view text, std::string& out);
// As AppendFoldedName, but ñ and Ñ fold to ñ: a letter of its own in the
// alphabetical order (data/SpanishOrder.h), not an accented n.
void AppendFoldedNameKeepingEnye(std::string_view text, std::string& out);

class EmployeeSearch {
public:
    explicit EmployeeSearch(std::string_view windows1252 = {});

    bool MatchesEveryone() const { return name_.empty(); }
    bool Matches(std::string_view nombre, std::string_view cedula) const;
    bool Matches(const TEmpleado& empleado) const { return Matches(empleado.Nombre.View(), empleado.Cedula.View()); }
    // Whatever `longer` matches, this search matches too: `longer` folds to
    // this search followed by more (the next keystroke of a typed search).
    bool Narrows(const EmployeeSearch& longer) const;

private:
    std::string name_;  // folded; empty: every employee
    std::string card_;  // folded as a card; empty: no card matches
};

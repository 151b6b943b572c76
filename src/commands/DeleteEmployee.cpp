// Borrado's commit: the last record of the typed name is removed after the
// user confirms.
#include <QLineEdit>
#include "commands/Commands.h"
#include "operations/EmployeeChanges.h"
#include "ui/Unit1.h"

// Reopens the data file, searches it for the typed name and passes the position found to
// RemoveEmployee; a failed search or a refusal returns before that call.
void DeleteEmployee(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    std::int64_t position = 0;
    // Each match overwrites position, so matches at 2 and 5 leave 5; without a match the initial 0
    // is never used.
    if (!form.FindByNameOrSayNotFound(form.TypedName()->text(),
                                      QStringLiteral("El Empleado deseado no se encuentra en el Archivo"),
                                      [&](std::int64_t index) { position = index; }))
        return;
    const int answer = form.Application.MessageBox(QStringLiteral("¿ Está Usted Seguro de querer borrar el registro ?"),
                                                   QStringLiteral("CONFIRMACIÓN"), MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES) return;
    RemoveEmployee(state.Archivo, state.Auxiliar, position, state.Empleado);
}

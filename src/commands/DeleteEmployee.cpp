// Borrado's commit: the last record of the typed name is removed after the
// user confirms.
#include <QLineEdit>
#include "commands/Commands.h"
#include "data/NameScan.h"
#include "platform/Windows1252.h"
#include "ui/Unit1.h"

void DeleteEmployee(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const std::string name = ToWindows1252(form.Edit1->text());
    std::int32_t position = 0;
    const bool found = ScanByName(state.Archivo, state.Empleado, name,
                                  [&](std::int32_t index) { position = index; });
    if (!found) {
        form.Application.ShowMessage(QStringLiteral("El Empleado deseado no se encuentra en el Archivo"));
        return;
    }
    const int answer = form.Application.MessageBox(
        QStringLiteral("¿ Está Usted Seguro de querer borrar el registro ?"),
        QStringLiteral("CONFIRMACIÓN"), MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES) return;
    RemoveRecord(state, position);
}

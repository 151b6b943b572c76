// Buscar's commit: the last record of the typed name, shown read-only.
#include <QLineEdit>
#include <QPushButton>
#include "commands/Commands.h"
#include "data/NameScan.h"
#include "platform/Windows1252.h"
#include "ui/Unit1.h"

void FindEmployee(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const std::string name = ToWindows1252(form.Edit1->text());
    // Each match is shown at once; a later one is shown over it.
    const bool found = ScanByName(state.Archivo, state.Empleado, name, [&](std::int32_t) {
        for (QLineEdit* edit : form.PanelEdits()) {
            edit->setReadOnly(true);
            edit->show();
        }
        form.ShowFieldCaptions();
        form.ShowEmpleado();
    });
    if (found) {
        form.Button4->setEnabled(true);
        form.Button1->setEnabled(false);
    } else {
        form.Application.ShowMessage(QStringLiteral("El Registro no ha sido encontrado"));
    }
}

// Buscar's commit: the last record of the typed name, shown read-only.
#include <QLineEdit>
#include <QPushButton>
#include "commands/Commands.h"
#include "ui/Unit1.h"

void FindEmployee(TForm1& form) {
    form.State.Archivo.Reopen();
    // Each match is shown at once; a later one is shown over it.
    const bool found =
        form.FindByNameOrSayNotFound(form.TypedName()->text(), QStringLiteral("El Registro no ha sido encontrado"),
                                     [&](std::int64_t) { form.ShowEmpleadoOnPanel(true); });
    if (found) {
        form.BackToNameButton()->setEnabled(true);
        form.CommitButton()->setEnabled(false);
    }
}

// Ingreso's commit: the typed employee becomes a new last record, through
// the operations layer and its failure policy (operations/EmployeeChanges.h).
#include <QLineEdit>
#include <algorithm>
#include "commands/Commands.h"
#include "commands/NumberFieldCheck.h"
#include "operations/EmployeeChanges.h"
#include "ui/Unit1.h"

namespace {

void ClearPanel(TForm1& form) {
    for (QLineEdit* edit : form.PanelEdits()) edit->clear();
}

}  // namespace

void AddEmployee(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const PanelTexts texts = form.ReadPanelTexts();
    // A field holding only blanks counts as filled.
    if (std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); })) {
        form.Application.ShowMessage(QStringLiteral("Debes ingresar algún valor !!"));
        return;
    }
    if (!NumberFieldsAreValid(form)) return;
    ReadPanel(WithTrimmedNumbers(texts), state);
    try {
        AppendEmployee(state.Archivo, state.Empleado);
    } catch (const EChangeFailed& e) {
        // Stored all the same (only the journal could not be cleared, or the
        // add could not be taken back): the panel is emptied as after an add.
        if (e.Stored) ClearPanel(form);
        throw;
    }
    // Only a stored employee leaves the panel: a failed add keeps it there.
    ClearPanel(form);
}

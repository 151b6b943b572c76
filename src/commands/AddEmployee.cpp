// Ingreso's commit: the typed employee becomes a new last record.
#include <QLineEdit>
#include <algorithm>
#include "commands/Commands.h"
#include "commands/NumberFieldCheck.h"
#include "ui/Unit1.h"

void AddEmployee(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const PanelTexts texts = form.ReadPanelTexts();
    // A field holding only blanks counts as filled.
    if (std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); })) {
        form.Application.ShowMessage(QStringLiteral("Debes ingresar algún valor !!"));
        return;
    }
    if (!NumberFieldsAreValid(form, {true, true, true, true, true})) return;
    ReadPanel(WithTrimmedNumbers(texts), state);
    state.Archivo.Seek(state.Archivo.RecordCount());
    state.Archivo.WriteRecord(state.Empleado);
    // Only a stored employee leaves the panel: a failed write keeps it there.
    for (QLineEdit* edit : form.PanelEdits()) edit->clear();
    state.Archivo.Close();
}

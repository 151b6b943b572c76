// Ingreso's commit: the typed employee becomes a new last record.
#include <QLineEdit>
#include <algorithm>
#include "commands/Commands.h"
#include "commands/NumberFieldCheck.h"
#include "ui/Unit1.h"

namespace {

// Cuts the data file back to `count` records; false when it cannot. Either
// way the add's own error is the one reported.
bool TakeBackLastRecord(TRecordFile& archivo, std::int64_t count) {
    try {
        archivo.Reopen();
        archivo.Seek(count);
        archivo.TruncateDurably();
        archivo.Close();
        return true;
    } catch (...) {
        return false;
    }
}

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
    const std::int64_t count = state.Archivo.RecordCount();
    // All or nothing, and on the disk before the panel is emptied.
    try {
        AppendRecordsDurably(state.Archivo, {state.Empleado});
    } catch (...) {
        // Stored all the same when only the journal could not be cleared
        // afterwards: then the panel is emptied as after an add.
        bool stored = false;
        try {
            stored = state.Archivo.state() == TRecordFile::State::Open && state.Archivo.RecordCount() > count;
        } catch (...) {}
        if (stored) ClearPanel(form);
        throw;
    }
    try {
        state.Archivo.Close();
    } catch (...) {
        // The system could not confirm the write (a network disk reports it
        // at close): the add failed. The record is taken back out, so asking
        // again does not store the employee twice; if even that fails, the
        // record stays and so the panel is emptied as after an add.
        if (!TakeBackLastRecord(state.Archivo, count)) ClearPanel(form);
        throw;
    }
    // Only a stored employee leaves the panel: a failed add keeps it there.
    ClearPanel(form);
}

// Modificar's commit, in two steps on the same button: find the employee by
// name and show it editable, then write the panel back over that record.
// The record's rows being up tells the second step from the first.
#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <optional>
#include "commands/Commands.h"
#include "commands/NumberFieldCheck.h"
#include "operations/EmployeeChanges.h"
#include "ui/Unit1.h"

namespace {

// The panel shows numbers rounded to whole numbers. To keep what the user did
// not touch, each number edit remembers the text it was shown (or last saved)
// with and the stored value behind it.
const char* const ShownText = "shownText";
const char* const ShownValue = "shownValue";

void RememberShownNumbers(TForm1& form) {
    const auto edits = form.PanelEdits();
    for (int row = 0; row < PanelRowCount; ++row) {
        if (!PanelRows[row].IsNumber()) continue;
        const Real48& stored = form.State.Empleado.*PanelRows[row].number;
        QLineEdit* edit = edits[row];
        edit->setProperty(ShownText, edit->text());
        edit->setProperty(ShownValue, QByteArray(reinterpret_cast<const char*>(stored.Bytes), sizeof stored.Bytes));
    }
}

bool Untouched(const QLineEdit* edit) {
    const QVariant shown = edit->property(ShownText);
    return shown.isValid() && shown.toString() == edit->text();
}

void FindStep(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const bool found = form.FindByNameOrSayNotFound(
        form.TypedName()->text(), QStringLiteral("El Registro no ha sido encontrado"), [&](std::int64_t index) {
            state.PosModificar.Remember(index, state.Archivo);
            form.ShowEmpleadoOnPanel();
            RememberShownNumbers(form);
        });
    if (found) {
        form.BackToNameButton()->setEnabled(true);
        form.CommitButton()->setText(QStringLiteral("Guardar Empleado"));
    }
}

void SaveStep(TForm1& form) {
    ProgramState& state = form.State;
    // The record found belongs to the file it was found in. Once "&Abrir" or
    // "&Nuevo" has chosen another, nothing found is left to write over: the
    // mode is back at its first step, as after a search that found nothing,
    // and no file is touched.
    const std::optional<std::int64_t> position = state.PosModificar.In(state.Archivo);
    if (!position) {
        BackToNameStep(form);
        form.Application.ShowMessage(QStringLiteral("El Registro no ha sido encontrado"));
        return;
    }
    state.Archivo.Reopen();
    const auto edits = form.PanelEdits();
    // A number row the user left as it was shown is untouched.
    auto untouchedNumber = [&](int row) { return PanelRows[row].IsNumber() && Untouched(edits[row]); };
    if (!NumberFieldsAreValid(form, [&](int row) { return !untouchedNumber(row); })) return;

    // Untouched numbers are not parsed at all (their shown text is rounded);
    // they get their stored value back once the panel has been read.
    PanelTexts texts = WithTrimmedNumbers(form.ReadPanelTexts());
    for (int row = 0; row < PanelRowCount; ++row)
        if (untouchedNumber(row)) texts[row].clear();
    ReadPanel(texts, state);
    for (int row = 0; row < PanelRowCount; ++row) {
        if (!untouchedNumber(row)) continue;
        const QByteArray stored = edits[row]->property(ShownValue).toByteArray();
        Real48& field = state.Empleado.*PanelRows[row].number;
        std::memcpy(field.Bytes, stored.constData(), sizeof field.Bytes);
    }

    // The old record or the new one, whatever happens, and on the disk
    // before the command returns.
    try {
        ReplaceEmployee(state.Archivo, *position, state.Empleado);
    } catch (const EChangeFailed& e) {
        // Written all the same: what is on the panel is what the record holds.
        if (e.Stored) RememberShownNumbers(form);
        throw;
    }
    // What is on the panel now is what the record holds.
    RememberShownNumbers(form);
}

}  // namespace

void ModifyEmployee(TForm1& form) {
    if (form.RecordRowsShown())
        SaveStep(form);
    else
        FindStep(form);
}

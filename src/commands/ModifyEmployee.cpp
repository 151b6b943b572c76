// Modificar's commit, in two steps on the same button: find the employee by
// name and show it editable, then write the panel back over that record.
// Edit2 being visible tells the second step from the first.
#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include "commands/Commands.h"
#include "commands/NumberFieldCheck.h"
#include "data/NameScan.h"
#include "platform/Windows1252.h"
#include "ui/Unit1.h"

namespace {

// The panel shows numbers rounded to whole numbers. To keep what the user did
// not touch, each number edit remembers the text it was shown (or last saved)
// with and the stored value behind it.
const char* const ShownText = "shownText";
const char* const ShownValue = "shownValue";

constexpr Real48 TEmpleado::*NumberFields[NumberRowCount] = {
    &TEmpleado::HorasComunes, &TEmpleado::HorasExtras, &TEmpleado::AdelantosPedidos,
    &TEmpleado::PrecioHoraComun, &TEmpleado::PrecioHoraExtra};

void RememberShownNumbers(TForm1& form) {
    const auto edits = form.PanelEdits();
    for (int i = 0; i < NumberRowCount; ++i) {
        const Real48& stored = form.State.Empleado.*NumberFields[i];
        QLineEdit* edit = edits[FirstNumberRow + i];
        edit->setProperty(ShownText, edit->text());
        edit->setProperty(ShownValue, QByteArray(reinterpret_cast<const char*>(stored.Bytes),
                                                 sizeof stored.Bytes));
    }
}

bool Untouched(const QLineEdit* edit) {
    const QVariant shown = edit->property(ShownText);
    return shown.isValid() && shown.toString() == edit->text();
}

void FindStep(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const std::string name = ToWindows1252(form.Edit1->text());
    const bool found = ScanByName(state.Archivo, state.Empleado, name, [&](std::int32_t index) {
        state.PosModificar = index;
        for (QLineEdit* edit : form.PanelEdits()) edit->show();
        form.ShowFieldCaptions();
        form.ShowEmpleado();
        RememberShownNumbers(form);
    });
    if (found) {
        form.Button4->setEnabled(true);
        form.Button1->setText(QStringLiteral("Guardar Empleado"));
    } else {
        form.Application.ShowMessage(QStringLiteral("El Registro no ha sido encontrado"));
    }
}

void SaveStep(TForm1& form) {
    ProgramState& state = form.State;
    state.Archivo.Reopen();
    const auto edits = form.PanelEdits();
    std::array<bool, NumberRowCount> touched{};
    for (int i = 0; i < NumberRowCount; ++i) touched[i] = !Untouched(edits[FirstNumberRow + i]);
    if (!NumberFieldsAreValid(form, touched)) return;

    // Untouched numbers are not parsed at all (their shown text is rounded);
    // they get their stored value back once the panel has been read.
    PanelTexts texts = WithTrimmedNumbers(form.ReadPanelTexts());
    for (int i = 0; i < NumberRowCount; ++i)
        if (!touched[i]) texts[FirstNumberRow + i].clear();
    ReadPanel(texts, state);
    for (int i = 0; i < NumberRowCount; ++i) {
        if (touched[i]) continue;
        const QByteArray stored = edits[FirstNumberRow + i]->property(ShownValue).toByteArray();
        Real48& field = state.Empleado.*NumberFields[i];
        std::memcpy(field.Bytes, stored.constData(), sizeof field.Bytes);
    }

    // The old record or the new one, whatever happens, and on the disk
    // before the command returns.
    state.Archivo.Seek(state.PosModificar);
    state.Archivo.WriteDurably({state.Empleado});
    // What is on the panel now is what the record holds.
    RememberShownNumbers(form);
    state.Archivo.Close();
}

}  // namespace

void ModifyEmployee(TForm1& form) {
    if (!form.Edit2->isHidden()) SaveStep(form);
    else FindStep(form);
}

// The mode set-ups and the way back to the search step: each one arranges
// the window for its mode. Every set-up empties all twelve edits, hidden ones
// too, so no text of an earlier mode survives.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <optional>
#include "commands/Commands.h"
#include "ui/Unit1.h"

namespace {

enum class Show { Keep, Shown, Hidden };

// What one set-up does to the window: each set-up names the controls it
// changes; a control, or a property of one, that it does not name stays as
// the previous mode left it.
struct Arrangement {
    Show edit1 = Show::Keep;
    std::optional<bool> edit1ReadOnly = std::nullopt;
    Show edits2to12 = Show::Keep;
    std::optional<bool> edits2to12ReadOnly = std::nullopt;
    Show label1 = Show::Keep;       // shown with "Nombre"
    Show labels2to12 = Show::Keep;  // shown with their field captions
    Show label13 = Show::Keep;      // the heading over the panel
    const char* label13Caption = nullptr;
    Show label14 = Show::Keep;  // "TOTAL  REGISTROS :"
    Show label15 = Show::Keep;  // the total of records
    Show label16 = Show::Keep;  // the record number
    Show button1 = Show::Keep;  // the commit button
    const char* button1Caption = nullptr;
    std::optional<bool> button1Enabled = std::nullopt;
    Show button4 = Show::Keep;  // back to the name step
    const char* button4Caption = nullptr;
    std::optional<bool> button4Enabled = std::nullopt;
    Show button2and3 = Show::Keep;   // "<" and ">"
    Show button5and6 = Show::Keep;   // "<<" and ">>"
    Show printButtons = Show::Keep;  // Button7, Button8, Button9
};

void Apply(QWidget* control, Show show) {
    if (show == Show::Shown)
        control->show();
    else if (show == Show::Hidden)
        control->hide();
}

void Arrange(TForm1& form, const Arrangement& a) {
    const auto edits = form.PanelEdits();
    const auto labels = form.PanelLabels();
    for (size_t row = 0; row < edits.size(); ++row) {
        QLineEdit* edit = edits[row];
        edit->clear();
        const auto& readOnly = row == 0 ? a.edit1ReadOnly : a.edits2to12ReadOnly;
        if (readOnly) edit->setReadOnly(*readOnly);
        Apply(edit, row == 0 ? a.edit1 : a.edits2to12);
        const Show labelShow = row == 0 ? a.label1 : a.labels2to12;
        if (labelShow == Show::Shown) TForm1::SetCaption(labels[row], TForm1::FieldCaptions()[row]);
        Apply(labels[row], labelShow);
    }
    if (a.label13Caption) TForm1::SetCaption(form.Heading(), QString::fromUtf8(a.label13Caption));
    Apply(form.Heading(), a.label13);
    Apply(form.TotalCaption(), a.label14);
    Apply(form.TotalShown(), a.label15);
    Apply(form.RecordNumberShown(), a.label16);
    QPushButton* commit = form.CommitButton();
    if (a.button1Caption) commit->setText(QString::fromUtf8(a.button1Caption));
    if (a.button1Enabled) commit->setEnabled(*a.button1Enabled);
    Apply(commit, a.button1);
    QPushButton* back = form.BackToNameButton();
    if (a.button4Caption) back->setText(QString::fromUtf8(a.button4Caption));
    if (a.button4Enabled) back->setEnabled(*a.button4Enabled);
    Apply(back, a.button4);
    for (QPushButton* step : form.StepButtons()) Apply(step, a.button2and3);
    for (QPushButton* end : form.EndButtons()) Apply(end, a.button5and6);
    for (QPushButton* print : form.PrintButtons()) Apply(print, a.printButtons);
}

// The first step of the name modes: only the name field, empty and editable.
// Button4, where the mode has it, starts disabled: it has nothing to go back from yet.
Arrangement NameStep(const char* button1Caption, const char* button4Caption) {
    const bool withButton4 = button4Caption != nullptr;
    return {.edit1 = Show::Shown,
            .edit1ReadOnly = false,
            .edits2to12 = Show::Hidden,
            .edits2to12ReadOnly = false,
            .label1 = Show::Shown,
            .labels2to12 = Show::Hidden,
            .label13 = Show::Hidden,
            .label14 = Show::Hidden,
            .label15 = Show::Hidden,
            .label16 = Show::Hidden,
            .button1 = Show::Shown,
            .button1Caption = button1Caption,
            .button1Enabled = true,
            .button4 = withButton4 ? Show::Shown : Show::Hidden,
            .button4Caption = button4Caption,
            .button4Enabled = withButton4 ? std::optional<bool>(false) : std::nullopt,
            .button2and3 = Show::Hidden,
            .button5and6 = Show::Hidden,
            .printButtons = Show::Hidden};
}

}  // namespace

void TForm1::SpeedButton3Click() {
    Arrange(*this, {.edit1 = Show::Shown,
                    .edit1ReadOnly = false,
                    .edits2to12 = Show::Shown,
                    .edits2to12ReadOnly = false,
                    .label1 = Show::Shown,
                    .labels2to12 = Show::Shown,
                    .label13 = Show::Shown,
                    .label13Caption = "EMPLEADO",
                    .label14 = Show::Hidden,
                    .label15 = Show::Hidden,
                    .label16 = Show::Hidden,
                    .button1 = Show::Shown,
                    .button1Caption = "Guardar Empleado",
                    .button1Enabled = true,
                    .button4 = Show::Hidden,
                    .button2and3 = Show::Hidden,
                    .button5and6 = Show::Hidden,
                    .printButtons = Show::Hidden});
}

void TForm1::SpeedButton4Click() {
    State.Archivo.Reopen();
    // The window counts in 32 bits, as the old one did: a file of more
    // records shows the largest count.
    ShowRecordTotal(static_cast<std::int32_t>(
        std::min<std::int64_t>(State.Archivo.RecordCount(), std::numeric_limits<std::int32_t>::max())));
    // Listado leaves the read-only state of the edits, and the record number
    // beside the heading, as they were.
    Arrange(*this, {.edit1 = Show::Shown,
                    .edits2to12 = Show::Shown,
                    .label1 = Show::Shown,
                    .labels2to12 = Show::Shown,
                    .label13 = Show::Shown,
                    .label13Caption = "EMPLEADO N º",
                    .label14 = Show::Shown,
                    .label15 = Show::Shown,
                    .label16 = Show::Shown,
                    .button1 = Show::Hidden,
                    .button4 = Show::Hidden,
                    .button2and3 = Show::Shown,
                    .button5and6 = Show::Shown,
                    .printButtons = Show::Hidden});
}

void TForm1::SpeedButton5Click() {
    State.Archivo.Reopen();
    // The hidden fields keep the read-only state a find or a print left.
    Arrangement buscar = NameStep("Buscar Empleado", "Nueva Búsqueda");
    buscar.edits2to12ReadOnly = std::nullopt;
    Arrange(*this, buscar);
}

void TForm1::SpeedButton6Click() {
    State.Archivo.Reopen();
    Arrange(*this, NameStep("Borrar Empleado", nullptr));
}

void TForm1::SpeedButton7Click() {
    State.Archivo.Reopen();
    Arrange(*this, NameStep("Buscar Empleado", "Nueva Modificación"));
}

void TForm1::SpeedButton8Click() {
    Arrange(*this, {.edit1 = Show::Hidden,
                    .edit1ReadOnly = false,
                    .edits2to12 = Show::Hidden,
                    .edits2to12ReadOnly = false,
                    .label1 = Show::Hidden,
                    .labels2to12 = Show::Hidden,
                    .label13 = Show::Hidden,
                    .label14 = Show::Hidden,
                    .label15 = Show::Hidden,
                    .label16 = Show::Hidden,
                    .button1 = Show::Hidden,
                    .button4 = Show::Hidden,
                    .button2and3 = Show::Hidden,
                    .button5and6 = Show::Hidden,
                    .printButtons = Show::Shown});
}

void TForm1::Button4Click() {
    State.Archivo.Reopen();
    BackToNameStep(*this);
}

void BackToNameStep(TForm1& form) {
    // The record number, "<<", ">>" and the print buttons stay as they are.
    Arrange(form, {.edit1 = Show::Shown,
                   .edit1ReadOnly = false,
                   .edits2to12 = Show::Hidden,
                   .edits2to12ReadOnly = false,
                   .label1 = Show::Shown,
                   .labels2to12 = Show::Hidden,
                   .label13 = Show::Hidden,
                   .label14 = Show::Hidden,
                   .label15 = Show::Hidden,
                   .button1 = Show::Shown,
                   .button1Caption = "Buscar Empleado",
                   .button1Enabled = true,
                   .button4Enabled = false,
                   .button2and3 = Show::Hidden});
}

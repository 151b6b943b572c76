// The mode set-ups and the way back to the search step: each one arranges
// the window for its mode. Every set-up empties all twelve edits, hidden ones
// too, so no text of an earlier mode survives.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include "ui/Unit1.h"

namespace {

enum class Show { Keep, Shown, Hidden };

// What one set-up does to the window. Keep and nullopt leave a control, or
// one of its properties, as the previous mode left it.
struct Arrangement {
    Show edit1;
    std::optional<bool> edit1ReadOnly;
    Show edits2to12;
    std::optional<bool> edits2to12ReadOnly;
    Show label1;            // shown with "Nombre"
    Show labels2to12;       // shown with their field captions
    Show label13;
    const char* label13Caption;   // nullptr keeps
    Show label14, label15, label16;
    Show button1;
    const char* button1Caption;
    std::optional<bool> button1Enabled;
    Show button4;
    const char* button4Caption;
    std::optional<bool> button4Enabled;
    Show button2and3;       // "<" and ">"
    Show button5and6;       // "<<" and ">>"
    Show printButtons;      // Button7, Button8, Button9
};

void Apply(QWidget* control, Show show) {
    if (show == Show::Shown) control->show();
    else if (show == Show::Hidden) control->hide();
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
    if (a.label13Caption) TForm1::SetCaption(form.Label13, QString::fromUtf8(a.label13Caption));
    Apply(form.Label13, a.label13);
    Apply(form.Label14, a.label14);
    Apply(form.Label15, a.label15);
    Apply(form.Label16, a.label16);
    if (a.button1Caption) form.Button1->setText(QString::fromUtf8(a.button1Caption));
    if (a.button1Enabled) form.Button1->setEnabled(*a.button1Enabled);
    Apply(form.Button1, a.button1);
    if (a.button4Caption) form.Button4->setText(QString::fromUtf8(a.button4Caption));
    if (a.button4Enabled) form.Button4->setEnabled(*a.button4Enabled);
    Apply(form.Button4, a.button4);
    Apply(form.Button2, a.button2and3);
    Apply(form.Button3, a.button2and3);
    Apply(form.Button5, a.button5and6);
    Apply(form.Button6, a.button5and6);
    Apply(form.Button7, a.printButtons);
    Apply(form.Button8, a.printButtons);
    Apply(form.Button9, a.printButtons);
}

constexpr auto K = Show::Keep;
constexpr auto S = Show::Shown;
constexpr auto H = Show::Hidden;

// The first step of the name modes: only the name field, empty and editable.
// Button4, where the mode has it, starts disabled: it has nothing to go back from yet.
Arrangement NameStep(const char* button1Caption, const char* button4Caption) {
    const bool withButton4 = button4Caption != nullptr;
    return {S, false, H, false, S, H, H, nullptr, H, H, H,
            S, button1Caption, true, withButton4 ? S : H, button4Caption,
            withButton4 ? std::optional<bool>(false) : std::nullopt, H, H, H};
}

}  // namespace

void TForm1::SpeedButton3Click() {
    Arrange(*this, {S, false, S, false, S, S, S, "EMPLEADO", H, H, H,
                    S, "Guardar Empleado", true, H, nullptr, std::nullopt, H, H, H});
}

void TForm1::SpeedButton4Click() {
    State.Archivo.Reopen();
    const std::int32_t count = State.Archivo.RecordCount();
    SetCaption(Label15, QString::number(count));
    // Listado leaves the read-only state of the edits, and the record number
    // beside the heading, as they were.
    Arrange(*this, {S, std::nullopt, S, std::nullopt, S, S, S, "EMPLEADO N º", S, S, S,
                    H, nullptr, std::nullopt, H, nullptr, std::nullopt, S, S, H});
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
    Arrange(*this, {H, false, H, false, H, H, H, nullptr, H, H, H,
                    H, nullptr, std::nullopt, H, nullptr, std::nullopt, H, H, S});
}

void TForm1::Button4Click() {
    State.Archivo.Reopen();
    // Back to the first step of Buscar or Modificar; the record number, "<<",
    // ">>" and the print buttons stay as they are.
    Arrange(*this, {S, false, H, false, S, H, H, nullptr, H, H, K,
                    S, "Buscar Empleado", true, K, nullptr, false, H, K, K});
}

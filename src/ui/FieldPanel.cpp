// The field panel: the twelve rows that tie the edits to the record's fields.
#include <QLabel>
#include <QLineEdit>
#include "data/NameScan.h"
#include "data/Windows1252Text.h"
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"

// The position in this array is the panel row: the same index picks the label in PanelLabels, the
// entry in PanelRows and the text in PanelTexts. All must keep one order, or values appear under
// the wrong caption.
std::array<QLineEdit*, PanelRowCount> TForm1::PanelEdits() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

std::array<QLabel*, PanelRowCount> TForm1::PanelLabels() const {
    return {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12};
}

const std::array<QString, PanelRowCount>& TForm1::FieldCaptions() {
    // Converted once, on the first call; later calls return the same array.
    static const std::array<QString, PanelRowCount> captions = [] {
        std::array<QString, PanelRowCount> texts;
        for (int row = 0; row < PanelRowCount; ++row) texts[row] = Caption(PanelRows[row]);
        return texts;
    }();
    return captions;
}

PanelTexts TForm1::ReadPanelTexts() const {
    PanelTexts texts;
    const auto edits = PanelEdits();
    for (size_t i = 0; i < edits.size(); ++i) texts[i] = edits[i]->text();
    return texts;
}

// Replaces what was typed in the edits, read-only ones included, since setText ignores that
// setting.
void TForm1::WritePanelTexts(const PanelTexts& texts) {
    const auto edits = PanelEdits();
    for (size_t i = 0; i < edits.size(); ++i) edits[i]->setText(texts[i]);
}

void TForm1::ShowEmpleado() { WritePanelTexts(PanelTextsOf(State)); }

void TForm1::ShowFieldCaptions() {
    const auto labels = PanelLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        SetCaption(labels[i], FieldCaptions()[i]);
        labels[i]->show();
    }
}

// Without a value for readOnly each edit keeps the setting it has.
void TForm1::ShowEmpleadoOnPanel(std::optional<bool> readOnly) {
    for (QLineEdit* edit : PanelEdits()) {
        if (readOnly) edit->setReadOnly(*readOnly);
        edit->show();
    }
    ShowFieldCaptions();
    ShowEmpleado();
}

// In the order of the modes in DownMode, which pairs them by index: SpeedButton5, at index 2,
// means Mode::Buscar.
std::array<TSpeedButton*, 6> TForm1::ModeButtons() const {
    return {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8};
}

TForm1::Mode TForm1::DownMode() const {
    constexpr Mode modes[] = {Mode::Ingreso, Mode::Listado,   Mode::Buscar,
                              Mode::Borrado, Mode::Modificar, Mode::Impresion};
    const auto buttons = ModeButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Down()) return modes[i];
    return Mode::None;
}

// Edit2 answers for the record rows. isHidden looks at the widget's own state, so the answer holds
// even while the form itself is not on screen.
bool TForm1::RecordRowsShown() const { return !Edit2->isHidden(); }

void TForm1::ShowRecordNumber(std::int32_t number) { SetCaption(Label16, QString::number(number)); }

void TForm1::ShowRecordTotal(std::int32_t total) { SetCaption(Label15, QString::number(total)); }

bool TForm1::FindByNameOrSayNotFound(const QString& name, const QString& notFoundNotice,
                                     const std::function<void(std::int64_t)>& onMatch) {
    // The name is converted to Windows-1252 before the scan compares it. onMatch is handed to the
    // scan, and the notice appears only when nothing matched.
    const bool found = ScanByName(State.Archivo, State.Empleado, ToWindows1252(name), onMatch);
    if (!found) Application.ShowMessage(notFoundNotice);
    return found;
}

// The field panel: the twelve rows that tie the edits to the record's fields.
#include <QLabel>
#include <QLineEdit>
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"

std::array<QLineEdit*, 12> TForm1::PanelEdits() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

std::array<QLabel*, 12> TForm1::PanelLabels() const {
    return {Label1, Label2, Label3, Label4, Label5, Label6,
            Label7, Label8, Label9, Label10, Label11, Label12};
}

const std::array<QString, 12>& TForm1::FieldCaptions() { return PanelCaptions(); }

PanelTexts TForm1::ReadPanelTexts() const {
    PanelTexts texts;
    const auto edits = PanelEdits();
    for (size_t i = 0; i < edits.size(); ++i) texts[i] = edits[i]->text();
    return texts;
}

void TForm1::WritePanelTexts(const PanelTexts& texts) {
    const auto edits = PanelEdits();
    for (size_t i = 0; i < edits.size(); ++i) edits[i]->setText(texts[i]);
}

void TForm1::ShowEmpleado() {
    WritePanelTexts(ShowRecord(State));
}

void TForm1::ShowFieldCaptions() {
    const auto labels = PanelLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        SetCaption(labels[i], FieldCaptions()[i]);
        labels[i]->show();
    }
}

std::array<TSpeedButton*, 6> TForm1::ModeButtons() const {
    return {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8};
}

#include "data/PanelTexts.h"

#include "data/NumberText.h"
#include "data/Windows1252Text.h"

namespace {

constexpr int PanelWidth = 3;
constexpr int PanelDecimals = 0;

}  // namespace

void ReadPanel(const PanelTexts& texts, ProgramState& state) {
    for (int row = 0; row < PanelRowCount; ++row)
        if (!PanelRows[row].IsNumber()) (state.Empleado.*PanelRows[row].text).Store(ToWindows1252(texts[row]));
    // A text that is no number is stored as whatever the parser made of it;
    // a number too large ends here, the later fields keeping their bytes.
    for (int row = 0; row < PanelRowCount; ++row) {
        if (!PanelRows[row].IsNumber()) continue;
        Extended value = 0;
        state.Codigo = ParseNumber(ToWindows1252(texts[row]), value);
        Narrow(value, state.Empleado.*PanelRows[row].number);
    }
}

PanelTexts PanelTextsOf(ProgramState& state) {
    PanelTexts texts;
    for (int row = 0; row < PanelRowCount; ++row) {
        const PanelRow& r = PanelRows[row];
        if (!r.IsNumber()) {
            texts[row] = FromWindows1252((state.Empleado.*r.text).Text());
            continue;
        }
        state.Texto = FormatNumber(Widen(state.Empleado.*r.number), PanelWidth, PanelDecimals);
        texts[row] = QString::fromLatin1(state.Texto.data(), static_cast<qsizetype>(state.Texto.size()));
    }
    return texts;
}

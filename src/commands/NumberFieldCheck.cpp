// Refusing number fields whose text is not a number, instead of storing
// whatever the parser made of it ("3.75 " as 375, "12,5" as 12).
#include "commands/NumberFieldCheck.h"
#include <QLineEdit>
#include "data/Windows1252Text.h"
#include "ui/Unit1.h"

// Only spaces go; a tab or no-break space stays. `last` is one past the end: "  12 " gives first
// 2, last 4 and so "12". A text of nothing but spaces ends with first equal to last and gives an
// empty text.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// Stops at the first refused row, so a single notice appears however many are wrong. `toCheck` is
// asked about number rows only.
bool NumberFieldsAreValid(TForm1& form, const std::function<bool(int row)>& toCheck) {
    const auto edits = form.PanelEdits();
    for (int row = 0; row < PanelRowCount; ++row) {
        if (!PanelRows[row].IsNumber() || !toCheck(row)) continue;
        if (IsNumberFieldText(ToWindows1252(edits[row]->text()))) continue;
        form.Application.ShowMessage(QStringLiteral("«%1» no es un número válido").arg(Caption(PanelRows[row])));
        edits[row]->setFocus();
        return false;
    }
    return true;
}

PanelTexts WithTrimmedNumbers(PanelTexts texts) {
    for (int row = 0; row < PanelRowCount; ++row)
        if (PanelRows[row].IsNumber()) texts[row] = TrimBlanks(texts[row]);
    return texts;
}

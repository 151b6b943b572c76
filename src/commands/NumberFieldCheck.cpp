// Refusing number fields whose text is not a number, instead of storing
// whatever the parser made of it ("3.75 " as 375, "12,5" as 12).
#include "commands/NumberFieldCheck.h"
#include <QLineEdit>
#include "data/NumberText.h"
#include "platform/Windows1252.h"
#include "ui/Unit1.h"

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

bool IsNumberFieldText(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    Extended value = 0;
    return trimmed.empty() || ParseNumber(trimmed, value) == 0;
}

bool NumberFieldsAreValid(TForm1& form, const std::array<bool, NumberRowCount>& check) {
    const auto edits = form.PanelEdits();
    for (int i = 0; i < NumberRowCount; ++i) {
        if (!check[i]) continue;
        const int row = FirstNumberRow + i;
        if (IsNumberFieldText(ToWindows1252(edits[row]->text()))) continue;
        form.Application.ShowMessage(QStringLiteral("«%1» no es un número válido")
                                         .arg(TForm1::FieldCaptions()[row]));
        edits[row]->setFocus();
        return false;
    }
    return true;
}

PanelTexts WithTrimmedNumbers(PanelTexts texts) {
    for (int i = 0; i < NumberRowCount; ++i)
        texts[FirstNumberRow + i] = TrimBlanks(texts[FirstNumberRow + i]);
    return texts;
}

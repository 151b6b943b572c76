#pragma once
#include <array>
#include <string_view>
#include "data/PanelTexts.h"

class TForm1;

// Panel rows (0-based) of the five number fields, Edit8 .. Edit12.
constexpr int FirstNumberRow = 7;
constexpr int NumberRowCount = 5;

// A number field's text without the blanks at both ends.
QString TrimBlanks(const QString& text);

// The same, on Windows-1252 bytes.
std::string_view TrimBlanks(std::string_view text);

// The test a number field's text must pass: blanks at both ends ignored, it
// is empty or a number. The panel and the command line's import share it.
bool IsNumberFieldText(std::string_view text);

// Checks the number fields whose `check` flag is set (indexed from Edit8):
// each text, blanks at both ends ignored, must be empty or a number. The
// first that is not gets the notice «<caption>» no es un número válido and
// the focus; returns false then.
bool NumberFieldsAreValid(TForm1& form, const std::array<bool, NumberRowCount>& check);

// The panel texts with each number field's blanks at both ends removed, so
// that reading the panel stores the number the user typed.
PanelTexts WithTrimmedNumbers(PanelTexts texts);

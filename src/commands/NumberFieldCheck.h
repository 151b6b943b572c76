#pragma once
#include <functional>
#include "data/PanelTexts.h"

class TForm1;

// A number field's text without the blanks at both ends.
QString TrimBlanks(const QString& text);

// Checks the number rows for which `toCheck(row)` holds (all of them when
// it is left out): each text, blanks at both ends ignored, must be empty or
// a number. The first that is not gets the notice «<caption>» no es un
// número válido and the focus; returns false then.
bool NumberFieldsAreValid(
    TForm1& form, const std::function<bool(int row)>& toCheck = [](int) { return true; });

// The panel texts with each number field's blanks at both ends removed, so
// that reading the panel stores the number the user typed.
PanelTexts WithTrimmedNumbers(PanelTexts texts);

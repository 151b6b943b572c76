#pragma once
#include <string>
#include <string_view>

// A message as a terminal may show it: valid UTF-8 without control
// characters. A byte that is no UTF-8 is written as \xFF, a control
// character (a line break, NUL, DEL, U+0081 ...) as \x0A or \u0081; the
// rest is kept.
std::string TerminalText(std::string_view text);

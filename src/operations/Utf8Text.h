#pragma once
#include <string>
#include "data/TEmpleado.h"

// A record's text (Windows-1252 bytes) in UTF-8, without Qt.
std::string Utf8Text(const ShortString40& text);

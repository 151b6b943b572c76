#pragma once
#include <string>
#include <string_view>
#include <QString>
#include "data/Windows1252.h"

// Characters Windows-1252 cannot hold are dropped (the edits never let them in).
std::string ToWindows1252(const QString& text);
QString FromWindows1252(std::string_view bytes);
// `text` without the characters Windows-1252 cannot hold.
QString KeepWindows1252(const QString& text);

#pragma once
#include <string>
#include <string_view>
#include <QString>

// Texts in the records are Windows-1252 bytes; the UI is Unicode.
bool IsWindows1252(char32_t codePoint);
// The byte that holds `codePoint`, or -1 when Windows-1252 cannot hold it.
int Windows1252ByteFor(char32_t codePoint);
// Characters Windows-1252 cannot hold are dropped (the edits never let them in).
std::string ToWindows1252(const QString& text);
QString FromWindows1252(std::string_view bytes);
// `text` without the characters Windows-1252 cannot hold.
QString KeepWindows1252(const QString& text);

#pragma once

// Texts in the records are Windows-1252 bytes; the UI is Unicode. The
// conversions to and from the window's QString texts are in
// Windows1252Text.h.
bool IsWindows1252(char32_t codePoint);
// The byte that holds `codePoint`, or -1 when Windows-1252 cannot hold it.
int Windows1252ByteFor(char32_t codePoint);
// The character byte `byte` holds.
char32_t Windows1252CodePoint(unsigned char byte);

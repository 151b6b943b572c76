#pragma once
#include <QFont>

// "MS Sans Serif" at a character height in pixels. Where the face is missing
// (Linux), fontconfig substitution gives Liberation Sans, installed by ./run.
QFont MsSansSerif(int pixelHeight, bool bold = false);
// Registers the substitution once; called before any window is built.
void InstallFontSubstitutes();

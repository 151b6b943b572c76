#pragma once
#include <QString>
#include <array>
#include <string_view>
#include "data/NumberText.h"
#include "data/PanelRows.h"
#include "data/ProgramState.h"

// The twelve panel texts, in panel row order: Edit1 .. Edit12.
using PanelTexts = std::array<QString, PanelRowCount>;

// Reads the twelve texts into state.Empleado: the text rows (each cut to 40
// Windows-1252 characters), then the number rows in row order, each parsed
// with its status put in state.Codigo and narrowed (EOverflow on too large).
void ReadPanel(const PanelTexts& texts, ProgramState& state);

// A panel row's caption as the window shows it.
inline QString Caption(const PanelRow& row) { return QString::fromUtf8(row.caption); }

// The twelve texts that show state.Empleado in the panel; numbers in the
// panel's format (3, 0), each formatted into state.Texto first.
PanelTexts PanelTextsOf(ProgramState& state);

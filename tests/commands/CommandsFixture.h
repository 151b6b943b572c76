#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>
#include "support/ProgramFixture.h"

class QLineEdit;
class TSpeedButton;

// A fresh program with a data file chosen through "&Abrir", and the few
// actions the commands' tests repeat: press a mode button, type into a row,
// click a button as the user would (through the error box's guard).
class CommandsFixture : public ProgramFixture {
protected:
    // Writes `records` as the data file and opens it; returns its path.
    QString OpenWith(const std::vector<TEmpleado>& records);

    void Press(TSpeedButton* modeButton);
    void Type(int row, const QString& text);  // row 1..12
    QLineEdit* Edit(int row) const;           // row 1..12
    void Click(QPushButton* button);          // only when shown and enabled
    void Commit() { Click(form->CommitButton()); }

    std::vector<std::string> FileNames() const { return Names(ReadDataFile(dataPath)); }
    static QByteArray Bytes(const QString& path);
    // The bytes of a data file as the program finds it at its next open,
    // once the open has settled what a change cut short left (a killed or
    // power-cut command is finished or undone there).
    static QByteArray BytesOnNextOpen(const QString& path);
    std::vector<QString> Notices() const;  // plain notices
    std::vector<QString> PanelTextsNow() const;

    QString dataPath;
};

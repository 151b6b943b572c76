/*
 * Helpers that put a data file before the form, fill its rows and press its buttons, then read
 * back the file's bytes and the texts the scripted dialogs recorded. OpenWith comes first in a
 * test, as it sets the dataPath used afterwards.
 */
#include "CommandsFixture.h"
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include "data/Errors.h"
#include "platform/SpeedButton.h"

QString CommandsFixture::OpenWith(const std::vector<TEmpleado>& records) {
    dataPath = WriteDataFile("empleados.orv", records);
    OpenDataFile(dataPath);
    return dataPath;
}

void CommandsFixture::Press(TSpeedButton* modeButton) { modeButton->Click(); }

QLineEdit* CommandsFixture::Edit(int row) const { return form->PanelEdits()[row - 1]; }

void CommandsFixture::Type(int row, const QString& text) { Edit(row)->setText(text); }

// A failed check leaves only this helper, without clicking; the calling test goes on.
void CommandsFixture::Click(QPushButton* button) {
    ASSERT_FALSE(button->isHidden()) << button->objectName().toStdString() << " is hidden";
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
    button->click();
}

QByteArray CommandsFixture::Bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
}

// Opens and closes the file through TRecordFile before reading, so the bytes include whatever
// opening changes. A refused open comes back as text, not as an exception.
QByteArray CommandsFixture::BytesOnNextOpen(const QString& path) {
    TRecordFile file;
    file.Bind(QFile::encodeName(path).toStdString());
    try {
        file.Reopen();
        file.Close();
    } catch (const EInOutError& e) {
        return QByteArray("<cannot open: ") + e.what() + ">";
    }
    return Bytes(path);
}

std::vector<QString> CommandsFixture::Notices() const {
    std::vector<QString> texts;
    for (const auto& call : dialogs.CallsOf(ScriptedDialogs::Kind::ShowMessage)) texts.push_back(call.text);
    return texts;
}

std::vector<QString> CommandsFixture::PanelTextsNow() const {
    std::vector<QString> texts;
    for (const QLineEdit* edit : form->PanelEdits()) texts.push_back(edit->text());
    return texts;
}

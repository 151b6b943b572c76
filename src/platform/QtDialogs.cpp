#include "platform/QtDialogs.h"
#include <QMessageBox>

// TODO(ui): the real dialogs.
int QtDialogs::MessageBox(const QString& text, const QString& caption, unsigned) {
    QMessageBox::information(nullptr, caption, text);
    return IDOK;
}
void QtDialogs::ShowMessage(const QString& text, const QString& caption) {
    QMessageBox::information(nullptr, caption, text);
}
ModalResult QtDialogs::ConfirmAt(const QString&, int, int) { return ModalResult::No; }
std::optional<QString> QtDialogs::InputBox(const QString&, const QString&, int) { return std::nullopt; }
std::optional<QString> QtDialogs::SaveFile(const FileDialogSettings&) { return std::nullopt; }
std::optional<QString> QtDialogs::OpenFile(const FileDialogSettings&) { return std::nullopt; }
bool QtDialogs::ChooseFont(FontChoice&) { return false; }
bool QtDialogs::SetUpPrinter(QPrinter&) { return false; }
void QtDialogs::About(QWidget*, const QString&, const QString&, const QIcon&) {}

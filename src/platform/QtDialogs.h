#pragma once
#include "platform/Dialogs.h"

// The program's dialogs, on Qt's own (non-native) dialogs so the program
// behaves the same on every desktop.
class QtDialogs : public Dialogs {
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    ModalResult ConfirmAt(const QString& text, int x, int y) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    int maxLength) override;
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override;
    std::optional<QString> OpenFile(const FileDialogSettings& settings) override;
    bool ChooseFont(FontChoice& choice) override;
    bool SetUpPrinter(QPrinter& printer) override;
    void About(QWidget* owner, const QString& appText, const QString& credit,
               const QIcon& icon) override;
};

#pragma once
#include <QElapsedTimer>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <utility>
#include <vector>
#include <QMessageBox>
#include <QProgressDialog>
#include <memory>
#include "platform/Dialogs.h"

class QComboBox;
class QLineEdit;

// A message box that behaves as Windows' own: a box without a Cancel button
// (Yes/No) cannot be dismissed by Escape or by the title bar's close box;
// with one, both answer Cancel. It also tells a title-bar close apart from a
// button, for the confirmation dialog.
class WindowsMessageBox : public QMessageBox {
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;
    bool ClosedByTitleBar() const { return closedByTitleBar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool closedByTitleBar_ = false;
};

// The input box: a prompt, an edit of limited length, "OK" (default) and
// "Cancel" (in the program's language), centred on the screen.
class InputBoxDialog : public QDialog {
    Q_OBJECT
public:
    InputBoxDialog(const QString& caption, const QString& prompt, int maxLength);
    QLineEdit* Edit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The font dialog with the colour choice the old dialog's effects offered.
class FontColourDialog : public QFontDialog {
    Q_OBJECT
public:
    FontColourDialog(const FontChoice& choice, QWidget* owner);
    FontChoice Choice() const;
    static const std::vector<std::pair<QString, QColor>>& Colours();
    QComboBox* Colour = nullptr;
};

// The file dialog with the settings of the old program's dialogs: it refuses
// a name in a folder that does not exist.
class SettingsFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SettingsFileDialog(const FileDialogSettings& settings, bool save);
    void accept() override;
};

// The print dialog: the printer, its properties and the number of copies,
// for whole documents only (the print commands print whole documents). Qt
// 6.4 offers no option that takes its page choices away: with CUPS its
// options show "Pages from ... to ...", "Pages" and "Page Set" whatever the
// dialog's options say. So the group that holds them is hidden each time the
// dialog shows, and a confirmed dialog leaves the printer on every page.
// The PDF file printer writes one copy whatever the count says: while it is
// chosen the count is 1 and cannot be changed.
class WholeDocumentPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    WholeDocumentPrintDialog(QPrinter* printer, QWidget* owner);
    void setVisible(bool visible) override;
    void accept() override;
    // Whether the printer chosen in the list is the PDF file printer.
    bool PdfFileChosen() const;

private:
    void OfferCopiesForChoice();
};

// The progress window on a QProgressDialog, which shows itself only once the
// work has run for its minimum duration.
class QtProgressWindow : public ProgressWindow {
public:
    explicit QtProgressWindow(std::unique_ptr<QProgressDialog> dialog);
    void SetProgress(int done, const QString& label) override;
    bool Cancelled() const override;
    QProgressDialog& Dialog() { return *dialog_; }
    static constexpr int UpdateEveryMs = 30;

private:
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer sinceUpdate_;
};

// The program's dialogs, on Qt's own (non-native) dialogs so the program
// behaves the same on every desktop. The Make* functions build each dialog
// ready to run, and AnswerOf reads a finished message box, so the settings
// can be checked without running the dialog.
class QtDialogs : public Dialogs {
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    ModalResult ConfirmAt(const QString& text, int x, int y) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, int maxLength) override;
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override;
    std::optional<QString> OpenFile(const FileDialogSettings& settings) override;
    bool ChooseFont(FontChoice& choice) override;
    bool SetUpPrinter(QPrinter& printer) override;
    std::unique_ptr<ProgressWindow> BeginProgress(const QString& caption, const QString& label,
                                                  const QString& cancelText, int total) override;
    void About(QWidget* owner, const QString& appText, const QString& credit, const QIcon& icon) override;
    // The payroll's windows (platform/PayrollDialogs.h).
    void ShowPayTotals(const PayTotalsView& view, const std::function<void()>& print,
                       const std::function<void()>& save) override;
    std::optional<MonthToClose> ChooseMonthToClose(const QString& proposed) override;
    void ShowKeptMonths(const std::vector<KeptMonthRow>& rows, const std::function<void(int)>& openListing,
                        const std::function<void(int)>& openFolder) override;
    std::optional<QString> NewFolder(const QString& caption, const QString& initialDir) override;
    bool OpenWithDesktop(const QString& path) override;

    // How long work runs before its progress window appears.
    static constexpr int ProgressDelayMs = 1000;
    static std::unique_ptr<QProgressDialog> MakeProgress(const QString& caption, const QString& label,
                                                         const QString& cancelText, int total);
    static std::unique_ptr<WindowsMessageBox> MakeMessageBox(const QString& text, const QString& caption,
                                                             unsigned flags);
    // IDYES, IDNO, IDOK or IDCANCEL for the button that closed `box`.
    static int AnswerOf(const QMessageBox& box);
    static std::unique_ptr<WindowsMessageBox> MakeNotice(const QString& text, const QString& caption);
    static std::unique_ptr<WindowsMessageBox> MakeConfirm(const QString& text, int x, int y);
    static ModalResult ConfirmAnswerOf(const WindowsMessageBox& box);
    static std::unique_ptr<WindowsMessageBox> MakeAbout(QWidget* owner, const QString& appText, const QString& credit,
                                                        const QIcon& icon);
    // The Qt name filter for "Description|*.pattern[|Description|*.pattern...]".
    static QStringList NameFilters(const QString& filter);
};

#include "platform/QtDialogs.h"
#include <QApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QPainter>
#include "platform/Windows1252Edit.h"

namespace {

// Message boxes are owned by the application: they stand over its active window.
QWidget* Owner() { return QApplication::activeWindow(); }

bool HasCancel(const QMessageBox& box) { return box.button(QMessageBox::Cancel) != nullptr; }

}  // namespace

void WindowsMessageBox::keyPressEvent(QKeyEvent* event) {
    // Escape answers Cancel where there is one, and No in the confirmation
    // dialog (its escape button); a Yes/No box ignores it.
    if (event->matches(QKeySequence::Cancel) && !escapeButton()) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void WindowsMessageBox::closeEvent(QCloseEvent* event) {
    if (!clickedButton()) {
        // The title bar's close box: refused without an escape button.
        if (!escapeButton()) {
            event->ignore();
            return;
        }
        closedByTitleBar_ = true;
    }
    // The answer follows from the escape button (AnswerOf, ConfirmAnswerOf).
    QDialog::closeEvent(event);
}

InputBoxDialog::InputBoxDialog(const QString& caption, const QString& prompt, int maxLength) : QDialog(Owner()) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    // Names are stored in Windows-1252: the box takes only what it can hold.
    Edit = new Windows1252Edit(this);
    if (maxLength > 0) Edit->setMaxLength(maxLength);
    label->setBuddy(Edit);
    // The toolkit's own "OK" and "Cancel", in the program's language.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(Edit);
    layout->addWidget(buttons);
}

void InputBoxDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The input box stands in the middle of the screen, wherever the main
    // window is (a dialog with an owner would be centred over it). Placed
    // here, once its final size is known.
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn) return;
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->geometry().center());
    move(frame.topLeft());
}

SettingsFileDialog::SettingsFileDialog(const FileDialogSettings& settings, bool save) : QFileDialog(Owner()) {
    setOption(QFileDialog::DontUseNativeDialog);
    // The list shows each filter's description only, as written.
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(save || !settings.FileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    setOption(QFileDialog::DontConfirmOverwrite, !settings.OverwritePrompt);
    setNameFilters(QtDialogs::NameFilters(settings.Filter));
    setDefaultSuffix(settings.DefaultExt);
    setDirectory(settings.InitialDir);
}

void SettingsFileDialog::accept() {
    // A typed name in a folder that does not exist is refused here, before
    // the program tries to use it.
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo info(files.first());
        if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
            // The file dialog's own words for a missing folder.
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                                 "correct directory name was given.")
                                     .arg(info.absolutePath()));
            return;
        }
    }
    QFileDialog::accept();
}

QStringList QtDialogs::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

std::unique_ptr<WindowsMessageBox> QtDialogs::MakeMessageBox(const QString& text, const QString& caption,
                                                             unsigned flags) {
    auto box = std::make_unique<WindowsMessageBox>(Owner());
    box->setWindowTitle(caption);
    box->setText(text);
    switch (flags & 0xF0) {
        case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
        default: box->setIcon(QMessageBox::NoIcon); break;
    }
    switch (flags & 0xF) {
        case MB_YESNO:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->setDefaultButton(QMessageBox::Yes);
            break;
        case MB_OKCANCEL:
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box->setDefaultButton(QMessageBox::Ok);
            box->setEscapeButton(QMessageBox::Cancel);
            break;
        default:
            box->setStandardButtons(QMessageBox::Ok);
            box->setDefaultButton(QMessageBox::Ok);
            box->setEscapeButton(QMessageBox::Ok);
            break;
    }
    return box;
}

int QtDialogs::AnswerOf(const QMessageBox& box) {
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Cancel: return IDCANCEL;
        default: return HasCancel(box) ? IDCANCEL : IDOK;
    }
}

int QtDialogs::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    auto box = MakeMessageBox(text, caption, flags);
    box->exec();
    return AnswerOf(*box);
}

std::unique_ptr<WindowsMessageBox> QtDialogs::MakeNotice(const QString& text, const QString& caption) {
    auto box = std::make_unique<WindowsMessageBox>(Owner());
    box->setWindowTitle(caption);
    box->setText(text);
    box->setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

void QtDialogs::ShowMessage(const QString& text, const QString& caption) { MakeNotice(text, caption)->exec(); }

std::unique_ptr<WindowsMessageBox> QtDialogs::MakeConfirm(const QString& text, int x, int y) {
    auto box = std::make_unique<WindowsMessageBox>(Owner());
    box->setWindowTitle(QStringLiteral("Confirm"));
    box->setText(text);
    box->setIcon(QMessageBox::Question);
    QPushButton* yes = box->addButton(QMessageBox::Yes);
    QPushButton* no = box->addButton(QMessageBox::No);
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    box->move(x, y);
    return box;
}

ModalResult QtDialogs::ConfirmAnswerOf(const WindowsMessageBox& box) {
    if (box.ClosedByTitleBar()) return ModalResult::Closed;
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked && box.buttonRole(const_cast<QAbstractButton*>(clicked)) == QMessageBox::YesRole)
        return ModalResult::Yes;
    return ModalResult::No;
}

ModalResult QtDialogs::ConfirmAt(const QString& text, int x, int y) {
    auto box = MakeConfirm(text, x, y);
    box->exec();
    return ConfirmAnswerOf(*box);
}

std::optional<QString> QtDialogs::InputBox(const QString& caption, const QString& prompt, int maxLength) {
    InputBoxDialog dialog(caption, prompt, maxLength);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Edit->text();
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogSettings& settings) {
    SettingsFileDialog dialog(settings, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::OpenFile(const FileDialogSettings& settings) {
    SettingsFileDialog dialog(settings, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

const std::vector<std::pair<QString, QColor>>& FontColourDialog::Colours() {
    // The sixteen colours the old font dialog offered, named in the
    // language of the rest of the dialog.
    static const std::vector<std::pair<QString, QColor>> colours = {
        {QStringLiteral("Negro"), QColor(0, 0, 0)},
        {QStringLiteral("Granate"), QColor(128, 0, 0)},
        {QStringLiteral("Verde"), QColor(0, 128, 0)},
        {QStringLiteral("Oliva"), QColor(128, 128, 0)},
        {QStringLiteral("Azul marino"), QColor(0, 0, 128)},
        {QStringLiteral("Púrpura"), QColor(128, 0, 128)},
        {QStringLiteral("Verde azulado"), QColor(0, 128, 128)},
        {QStringLiteral("Gris"), QColor(128, 128, 128)},
        {QStringLiteral("Plateado"), QColor(192, 192, 192)},
        {QStringLiteral("Rojo"), QColor(255, 0, 0)},
        {QStringLiteral("Lima"), QColor(0, 255, 0)},
        {QStringLiteral("Amarillo"), QColor(255, 255, 0)},
        {QStringLiteral("Azul"), QColor(0, 0, 255)},
        {QStringLiteral("Fucsia"), QColor(255, 0, 255)},
        {QStringLiteral("Aguamarina"), QColor(0, 255, 255)},
        {QStringLiteral("Blanco"), QColor(255, 255, 255)},
    };
    return colours;
}

FontColourDialog::FontColourDialog(const FontChoice& choice, QWidget* owner) : QFontDialog(owner) {
    setOption(QFontDialog::DontUseNativeDialog);
    // Open on the face really used: "MS Sans Serif" is only a name that
    // fontconfig substitutes, which the dialog's list does not hold.
    QFont shown = choice.Font;
    if (!QFontDatabase::families().contains(shown.family())) shown.setFamily(QFontInfo(shown).family());
    setCurrentFont(shown);
    // Qt's font dialog offers underline and strikeout; the colour is added
    // as one more row of its grid, above the buttons.
    Colour = new QComboBox(this);
    Colour->setObjectName(QStringLiteral("colour"));
    int selected = -1;
    for (const auto& [name, colour] : Colours()) {
        QPixmap swatch(16, 12);
        swatch.fill(colour);
        QPainter(&swatch).drawRect(0, 0, 15, 11);
        Colour->addItem(QIcon(swatch), name, colour);
        if (colour.rgb() == choice.Color.rgb()) selected = Colour->count() - 1;
    }
    if (selected < 0) {  // a colour of its own, such as the window-text colour
        QPixmap swatch(16, 12);
        swatch.fill(choice.Color);
        Colour->addItem(QIcon(swatch), choice.Color.name(), choice.Color);
        selected = Colour->count() - 1;
    }
    Colour->setCurrentIndex(selected);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* label = new QLabel(QStringLiteral("&Color:"), this);
        label->setBuddy(Colour);
        const int row = grid->rowCount();
        // Keep the buttons last: move them below the new row.
        QWidget* buttons = findChild<QDialogButtonBox*>();
        if (buttons) grid->removeWidget(buttons);
        grid->addWidget(label, row, 0);
        grid->addWidget(Colour, row + 1, 0);
        if (buttons) grid->addWidget(buttons, row + 2, 0, 1, grid->columnCount());
    }
}

FontChoice FontColourDialog::Choice() const { return {currentFont(), Colour->currentData().value<QColor>()}; }

bool QtDialogs::ChooseFont(FontChoice& choice) {
    FontColourDialog dialog(choice, Owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = dialog.Choice();
    return true;
}

namespace {
// The widgets of Qt's print dialog, by the names its forms give them: the
// list of printers, the group of page choices (page range, CUPS pages and
// page set, current page, selection), the copies and their collation.
const char* const PrinterList = "printers";
const char* const PageChoices = "gbPrintRange";
const char* const Copies = "copies";
const char* const Collate = "collate";
}  // namespace

WholeDocumentPrintDialog::WholeDocumentPrintDialog(QPrinter* printer, QWidget* owner) : QPrintDialog(printer, owner) {
    // The printer, its properties and the copies; no page range or selection.
    // "Print to File (PDF)" stays in the list of printers, so a machine
    // without any printer can still print.
    setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
               QAbstractPrintDialog::PrintCollateCopies);
    setPrintRange(QAbstractPrintDialog::AllPages);
    if (auto* list = findChild<QComboBox*>(PrinterList))
        connect(list, &QComboBox::currentIndexChanged, this, [this] { OfferCopiesForChoice(); });
}

bool WholeDocumentPrintDialog::PdfFileChosen() const {
    // Qt puts its PDF file printer last in the list.
    const auto* list = findChild<QComboBox*>(PrinterList);
    return list && list->count() > 0 && list->currentIndex() == list->count() - 1;
}

void WholeDocumentPrintDialog::OfferCopiesForChoice() {
    const bool pdf = PdfFileChosen();
    if (auto* copies = findChild<QSpinBox*>(Copies)) {
        if (pdf) copies->setValue(1);
        copies->setEnabled(!pdf);
    }
    if (auto* collate = findChild<QWidget*>(Collate)) collate->setEnabled(!pdf);
}

void WholeDocumentPrintDialog::setVisible(bool visible) {
    // Qt shows the page choices again each time the dialog shows.
    QPrintDialog::setVisible(visible);
    if (!visible) return;
    if (auto* pages = findChild<QWidget*>(PageChoices)) pages->hide();
    OfferCopiesForChoice();
}

void WholeDocumentPrintDialog::accept() {
    QPrintDialog::accept();
    QPrinter* chosen = printer();
    chosen->setPrintRange(QPrinter::AllPages);
    chosen->setFromTo(0, 0);
    if (chosen->outputFormat() == QPrinter::PdfFormat) chosen->setCopyCount(1);
}

bool QtDialogs::SetUpPrinter(QPrinter& printer) {
    // Without any printer the dialog offers only the PDF file; start it on a
    // file name rather than on a bare folder.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir::homePath() + QStringLiteral("/Empleados.pdf"));
    WholeDocumentPrintDialog dialog(&printer, Owner());
    // The printer takes the dialog's settings only when it is confirmed.
    return dialog.exec() == QDialog::Accepted;
}

QtProgressWindow::QtProgressWindow(std::unique_ptr<QProgressDialog> dialog) : dialog_(std::move(dialog)) {}

void QtProgressWindow::SetProgress(int done, const QString& label) {
    // Bringing the window up to date (a new label, the pending events) costs
    // more than printing an employee: it is done a few dozen times a second,
    // which the eye and the cancel button cannot tell from every time.
    if (sinceUpdate_.isValid() && sinceUpdate_.elapsed() < UpdateEveryMs && done < dialog_->maximum()) return;
    sinceUpdate_.start();
    dialog_->setLabelText(label);
    // Once the window stands, this also runs the pending events: repaints and
    // the cancel button.
    dialog_->setValue(done);
}

bool QtProgressWindow::Cancelled() const { return dialog_->wasCanceled(); }

std::unique_ptr<QProgressDialog> QtDialogs::MakeProgress(const QString& caption, const QString& label,
                                                         const QString& cancelText, int total) {
    auto dialog = std::make_unique<QProgressDialog>(label, cancelText, 0, total, Owner());
    dialog->setWindowTitle(caption);
    // Modal to the whole program: no command can start while the work runs.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(ProgressDelayMs);
    // The window goes away with the work, not when the bar is full: the end
    // of the work (closing a print job) may still take a moment.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);  // the clock starts here
    return dialog;
}

std::unique_ptr<ProgressWindow> QtDialogs::BeginProgress(const QString& caption, const QString& label,
                                                         const QString& cancelText, int total) {
    return std::make_unique<QtProgressWindow>(MakeProgress(caption, label, cancelText, total));
}

std::unique_ptr<WindowsMessageBox> QtDialogs::MakeAbout(QWidget* owner, const QString& appText, const QString& credit,
                                                        const QIcon& icon) {
    auto box = std::make_unique<WindowsMessageBox>(owner);
    box->setWindowTitle(QStringLiteral("Acerca de ") + appText);
    box->setTextFormat(Qt::PlainText);
    box->setText(appText + QLatin1Char('\n') + credit);
    box->setIconPixmap(icon.pixmap(32, 32));
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

void QtDialogs::About(QWidget* owner, const QString& appText, const QString& credit, const QIcon& icon) {
    MakeAbout(owner, appText, credit, icon)->exec();
}

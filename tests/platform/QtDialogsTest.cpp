// The real dialogs, built and answered without running them.
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "platform/QtDialogs.h"
#include "platform/QtPrinterCanvas.h"
#include "support/PdfText.h"

namespace {

// Checks the message boxes and dialogs by building them through the QtDialogs factories or their
// own constructors, acting on them with clicks and keys, and reading the answer back. Nothing
// calls exec(), so no test waits for a user. Most of the answers come from AnswerOf or
// ConfirmAnswerOf, which are asked after a button, Escape or close has acted on the box. Tests
// that need real shortcuts or an owner window show the window first and wait until it is active.
// The print dialog test goes furthest: it accepts the dialog, prints through the same printer and
// reads the PDF's text.
void PressEscape(QWidget* widget) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &escape);
}

// Sorted, because the order of a box's buttons depends on the platform's style. Expected lists
// must be written in the same order, so "&No" stands before "&Sí".
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (auto* button : box.buttons()) texts << button->text();
    texts.sort();
    return texts;
}

// Gives the window at most 100 waits of 20 ms, about two seconds, while qWait keeps events
// running. It does not fail on its own when the time is up: the caller has to check the window
// afterwards.
void WaitUntilHidden(const QWidget& window) {
    for (int i = 0; i < 100 && window.isVisible(); ++i) QTest::qWait(20);
}

// One row of the table below: the flags passed in and what the box made from them must show and
// answer.
struct BoxCase {
    unsigned flags;
    QMessageBox::Icon icon;
    std::vector<QMessageBox::StandardButton> buttons;  // the first is the default
    int escapeAnswer;                                  // 0: Escape does nothing
};

TEST(QtDialogsTest, MessageBoxFlagsGiveIconsButtonsAndAnswers) {
    const BoxCase cases[] = {
        {MB_ICONERROR, QMessageBox::Critical, {QMessageBox::Ok}, IDOK},
        {MB_YESNO | MB_ICONWARNING, QMessageBox::Warning, {QMessageBox::Yes, QMessageBox::No}, 0},
        {MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::Question, {QMessageBox::Ok, QMessageBox::Cancel}, IDCANCEL},
        {MB_OKCANCEL, QMessageBox::NoIcon, {QMessageBox::Ok, QMessageBox::Cancel}, IDCANCEL},
    };
    const std::map<QMessageBox::StandardButton, int> answers = {
        {QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.flags);
        auto box = QtDialogs::MakeMessageBox(QStringLiteral("texto"), QStringLiteral("título"), c.flags);
        EXPECT_EQ(box->text(), QStringLiteral("texto"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("título"));
        EXPECT_EQ(box->icon(), c.icon);
        // Checked with the default button and the clicks below, the count also rules out buttons
        // beyond those in the table.
        ASSERT_EQ(box->buttons().size(), static_cast<int>(c.buttons.size()));
        EXPECT_EQ(box->defaultButton(), box->button(c.buttons.front()));

        PressEscape(box.get());
        // Left to itself, Qt would take the single No button as the one Escape presses. The Yes/No
        // box must not allow that: Escape clicks nothing and close() is refused, so only a real
        // choice ends it.
        if (c.escapeAnswer == 0) {
            EXPECT_EQ(box->clickedButton(), nullptr);
            EXPECT_FALSE(box->close()) << "a Yes/No box cannot be closed without an answer";
        } else {
            EXPECT_EQ(QtDialogs::AnswerOf(*box), c.escapeAnswer);
        }
        // The box above may already hold an answer from Escape, so each button is clicked on a
        // fresh one.
        for (auto button : c.buttons) {
            auto answered = QtDialogs::MakeMessageBox(QString(), QString(), c.flags);
            answered->button(button)->click();
            EXPECT_EQ(QtDialogs::AnswerOf(*answered), answers.at(button));
        }
    }
}

TEST(QtDialogsTest, NoticeHasNoIconAndOneOk) {
    auto box =
        QtDialogs::MakeNotice(QStringLiteral("Debes ingresar algún valor !!"), QStringLiteral("Programa de Orvandel"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Programa de Orvandel"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(ButtonTexts(*box), QStringList{QStringLiteral("Aceptar")});
}

// Escape and closing the window are different answers here: Escape counts as No, while close()
// gives Closed. Each action therefore gets a box of its own.
TEST(QtDialogsTest, ConfirmationSitsAtItsPlaceAndTellsYesNoAndClose) {
    struct Case {
        const char* action;
        ModalResult result;
    };
    for (const Case& c : {Case{"yes", ModalResult::Yes}, Case{"no", ModalResult::No}, Case{"escape", ModalResult::No},
                          Case{"close", ModalResult::Closed}}) {
        SCOPED_TRACE(c.action);
        auto box = QtDialogs::MakeConfirm(QStringLiteral("¿Imprimir?"), 120, 80);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(ButtonTexts(*box), (QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")}));
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&Sí"));
        // The position is already set before the box is ever shown.
        EXPECT_EQ(box->pos(), QPoint(120, 80));
        const std::string action = c.action;
        if (action == "yes") box->defaultButton()->click();
        if (action == "no") box->escapeButton()->click();
        if (action == "escape") PressEscape(box.get());
        // Unlike the Yes/No message box, this one accepts being closed without a button.
        if (action == "close") EXPECT_TRUE(box->close());
        EXPECT_EQ(QtDialogs::ConfirmAnswerOf(*box), c.result);
    }
}

TEST(QtDialogsTest, InputBoxLimitsItsEdit) {
    InputBoxDialog dialog(QStringLiteral("Imprimir"), QStringLiteral("Nombre del empleado:"), 40);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Imprimir"));
    EXPECT_EQ(dialog.Edit->maxLength(), 40);
    // Looks for the prompt inside the label's text instead of comparing the whole, so anything the
    // dialog puts around it does not matter.
    EXPECT_NE(dialog.findChild<QLabel*>()->text().indexOf(QStringLiteral("Nombre del empleado:")), -1);
    QStringList texts;
    // Stays null when no button is the default, hence the ASSERT before its text is read.
    QPushButton* defaultButton = nullptr;
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        texts << button->text();
        if (button->isDefault()) defaultButton = button;
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
    ASSERT_NE(defaultButton, nullptr);
    EXPECT_EQ(defaultButton->text(), QStringLiteral("Aceptar"));
}

// The toolkit's buttons speak Spanish, whatever the locale the program was
// started in, and their access keys answer: Alt+S is "Sí".
TEST(QtDialogsTest, ARealMessageBoxShowsSpanishButtonsWithTheirAccessKeys) {
    // The texts are listed in the sorted order that ButtonTexts returns.
    const struct {
        unsigned flags;
        QStringList texts;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, {QStringLiteral("&No"), QStringLiteral("&Sí")}},
        {MB_OKCANCEL, {QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}},
        {MB_ICONERROR, {QStringLiteral("Aceptar")}},
    };
    for (const auto& c : cases) {
        auto box = QtDialogs::MakeMessageBox(QStringLiteral("¿ SEGURO QUE QUIERES SALIR DE MI HERMOSO PROGRAMA ?"),
                                             QStringLiteral("NO TE VAYAS CHE !!"), c.flags);
        EXPECT_EQ(ButtonTexts(*box), c.texts) << c.flags;
    }

    auto box = QtDialogs::MakeMessageBox(QStringLiteral("¿ SEGURO QUE QUIERES SALIR DE MI HERMOSO PROGRAMA ?"),
                                         QStringLiteral("NO TE VAYAS CHE !!"), MB_YESNO | MB_ICONQUESTION);
    box->show();
    box->activateWindow();
    // Access keys are shortcuts, and Qt delivers those only in the active window. Without this
    // wait Alt+S could arrive too early and press nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClick(box.get(), Qt::Key_S, Qt::AltModifier);
    WaitUntilHidden(*box);  // an access key presses its button as a click would, animated
    EXPECT_EQ(QtDialogs::AnswerOf(*box), IDYES);
    EXPECT_FALSE(box->isVisible()) << "Alt+S answered and closed the box";

    auto confirm = QtDialogs::MakeConfirm(QStringLiteral("¿ Afirma que desea Imprimir este Empleado ?"), 260, 70);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Confirm")) << "the program's own caption stays";
    confirm->show();
    confirm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(confirm.get()));
    // The same check for the confirmation box with the other answer, so both access keys are
    // covered.
    QTest::keyClick(confirm.get(), Qt::Key_N, Qt::AltModifier);
    WaitUntilHidden(*confirm);
    EXPECT_EQ(QtDialogs::ConfirmAnswerOf(*confirm), ModalResult::No);
}

// The input box stands in the middle of the screen, also when the main
// window that owns it has been moved away from there.
TEST(QtDialogsTest, InputBoxIsCentredOnTheScreenNotOverItsOwner) {
    // The owner's centre lies near (155, 105), well away from the middle of an ordinary screen, so
    // a dialog centred over its owner would fail the check below.
    QWidget owner;
    owner.resize(300, 200);
    owner.move(5, 5);
    owner.show();
    owner.activateWindow();
    // The dialog's constructor is given no parent, yet the owner is expected as its
    // parentWidget(). The owner must therefore be the active window before the dialog is built.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    InputBoxDialog dialog(QStringLiteral("Imprimir Empleado"), QStringLiteral("Introduce Nombre"), 255);
    ASSERT_EQ(dialog.parentWidget(), &owner);
    const QPoint screenCentre = owner.screen()->geometry().center();
    dialog.show();
    const QPoint centre = dialog.frameGeometry().center();
    // manhattanLength adds the horizontal and vertical distance. Centres are whole pixels, so
    // halving an even or odd size can shift each by one: a sum of 2 is allowed.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << "centre at " << centre.x() << "," << centre.y();
    dialog.reject();
}

TEST(QtDialogsTest, FileDialogsTakeTheirSettings) {
    QTemporaryDir folder;
    const FileDialogSettings save{QStringLiteral("orv"), QStringLiteral("Archivos del Programa de Orvo|*.orv"),
                                  folder.path(), true, true};
    const FileDialogSettings open{QStringLiteral("orv"), QStringLiteral("Archivos del Pograma de Orvo|*.orv"),
                                  folder.path(), false, true};
    // The second argument picks the mode: true saves and may name a new file, false opens and
    // needs an existing one.
    SettingsFileDialog saveDialog(save, true);
    SettingsFileDialog openDialog(open, false);
    EXPECT_EQ(saveDialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(openDialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(saveDialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(openDialog.fileMode(), QFileDialog::ExistingFile) << "open refuses a missing file";
    // Off means the save dialog does ask before it replaces a file.
    EXPECT_FALSE(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(saveDialog.nameFilters(), QStringList{QStringLiteral("Archivos del Programa de Orvo (*.orv)")});
    EXPECT_EQ(openDialog.nameFilters(), QStringList{QStringLiteral("Archivos del Pograma de Orvo (*.orv)")});
    // The casts give both dialogs one common type, without which the braced list could not be
    // deduced.
    for (QFileDialog* dialog : {static_cast<QFileDialog*>(&saveDialog), static_cast<QFileDialog*>(&openDialog)}) {
        // Qt's own dialog is required: the "fileNameEdit" child used further down exists only
        // there, not in a native one.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("orv"));
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
    }
    // A name typed without extension gets "orv".
    saveDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("personal"));
    // The folder is new and empty, so there is no personal.orv to overwrite and accept() has no
    // question to stop at.
    saveDialog.accept();
    EXPECT_EQ(saveDialog.result(), QDialog::Accepted);
    EXPECT_EQ(saveDialog.selectedFiles(), QStringList{folder.path() + QStringLiteral("/personal.orv")});
}

TEST(QtDialogsTest, NameFiltersTranslateEveryPair) {
    // The text is a chain of description and pattern pairs split by "|". A semicolon between
    // patterns becomes a space, as Qt expects: "Texto|*.txt;*.lst" turns into "Texto (*.txt
    // *.lst)".
    EXPECT_EQ(QtDialogs::NameFilters(QStringLiteral("Texto|*.txt;*.lst|Todo|*.*")),
              (QStringList{QStringLiteral("Texto (*.txt *.lst)"), QStringLiteral("Todo (*.*)")}));
}

TEST(QtDialogsTest, AboutBoxShowsTheTextsTheIconAndOk) {
    QWidget owner;
    // A picture of its own: the program's globe belongs to the window layer.
    QPixmap picture(64, 64);
    // A new QPixmap holds undefined pixels until it is filled.
    picture.fill(Qt::blue);
    const QIcon icon(picture);
    auto box = QtDialogs::MakeAbout(&owner, QStringLiteral("Programa para Control de Empleados"),
                                    QStringLiteral("Hecho por nosotros"), icon);
    EXPECT_EQ(box->parentWidget(), &owner);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Programa para Control de Empleados")));
    EXPECT_TRUE(box->text().contains(QStringLiteral("Hecho por nosotros")));
    // The icon was made from a 64 by 64 picture, so 32 by 32 shows that the box asks for its own
    // size.
    EXPECT_EQ(box->iconPixmap().size(), QSize(32, 32));
    EXPECT_EQ(ButtonTexts(*box), QStringList{QStringLiteral("Aceptar")});
}

TEST(QtDialogsTest, FontDialogOffersTheColourAndKeepsTheChoice) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(12);
    font.setBold(true);
    FontColourDialog dialog(FontChoice{font, QColor(255, 0, 0)}, nullptr);
    // Pure red matches one of the sixteen listed colours, so the list opens on its name and gets
    // no extra entry.
    EXPECT_EQ(dialog.Colour->currentText(), QStringLiteral("Rojo"));
    EXPECT_EQ(dialog.Colour->count(), 16);
    dialog.Colour->setCurrentIndex(dialog.Colour->findText(QStringLiteral("Azul")));
    const FontChoice chosen = dialog.Choice();
    EXPECT_EQ(chosen.Color, QColor(0, 0, 255));
    // Changing the colour must leave the rest of the font as it came in.
    EXPECT_EQ(chosen.Font.pointSize(), 12);
    EXPECT_TRUE(chosen.Font.bold());

    // A colour that is none of the sixteen (the window-text colour) is kept as it is.
    FontColourDialog own(FontChoice{font, QColor(10, 20, 30)}, nullptr);
    // Seventeen entries: the sixteen named colours plus one for the colour passed in.
    EXPECT_EQ(own.Colour->count(), 17);
    EXPECT_EQ(own.Choice().Color, QColor(10, 20, 30));

    // The default printer font is a substituted name: the dialog opens on the real face.
    QFont msSansSerif(QStringLiteral("MS Sans Serif"));
    msSansSerif.setPointSize(8);
    FontColourDialog initial(FontChoice{msSansSerif, Qt::black}, nullptr);
    // QFontInfo tells which family the system really uses for the requested name. Comparing with
    // it, and not with a fixed family, keeps the test independent of the fonts installed.
    EXPECT_EQ(initial.currentFont().family(), QFontInfo(msSansSerif).family());
    EXPECT_TRUE(QFontDatabase::families().contains(initial.currentFont().family()));
    EXPECT_EQ(initial.currentFont().pointSize(), 8);
}

TEST(QtDialogsTest, InputBoxDropsWhatWindows1252CannotHold) {
    InputBoxDialog dialog(QStringLiteral("Imprimir Empleado"), QStringLiteral("Introduce Nombre"), 255);
    // The accented letter and the euro sign exist in Windows-1252 and the omega does not. Only
    // that one character is dropped; the rest of the inserted text goes in.
    dialog.Edit->insert(QStringLiteral("José Ωmega €"));
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral("José mega €"));
}

// The widgets of the print dialog's options a user can see and use, once
// "Options >>" has opened them.
struct PrintDialogChoices {
    int spinBoxes = 0;   // the copies; a page range adds "from" and "to"
    int lineEdits = 0;   // the PDF file's name; CUPS's "Pages" adds its own
    int comboBoxes = 0;  // the printers; CUPS's "Page Set" adds its own
    QSpinBox* copies = nullptr;
};

// Presses the reset-role button first, which opens the options, then counts what is visible. In
// the other order the options would still be hidden and be skipped. With several spin boxes,
// copies would point to the last one visited, so callers must check that spinBoxes is 1 before
// trusting it.
PrintDialogChoices OpenedChoices(WholeDocumentPrintDialog& dialog) {
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        if (dialog.findChild<QDialogButtonBox*>()->buttonRole(button) == QDialogButtonBox::ResetRole) button->click();
    PrintDialogChoices choices;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&dialog)) continue;
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            ++choices.spinBoxes;
            choices.copies = spin;
        }
        // A spin box has a line edit inside it. Leaving those out keeps the copies field from
        // counting as a file name.
        if (qobject_cast<QLineEdit*>(widget) && !qobject_cast<QSpinBox*>(widget->parentWidget())) ++choices.lineEdits;
        if (qobject_cast<QComboBox*>(widget)) ++choices.comboBoxes;
    }
    return choices;
}

TEST(QtDialogsTest, ThePrintDialogOffersCopiesButNoPagesAndOnlyOneCopyOfAPdfFile) {
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.path() + QStringLiteral("/lista.pdf"));
    printer.setCopyCount(2);  // as a confirmed dialog on a real printer may leave it
    // The printer starts with a page range of 1 to 1, so that the checks after accept() can see it
    // cleared.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(1, 1);
    WholeDocumentPrintDialog dialog(&printer, nullptr);
    dialog.show();

    const PrintDialogChoices choices = OpenedChoices(dialog);

    // The copies and the printer list stay; no page range, no CUPS pages or
    // page set, no selection.
    EXPECT_EQ(choices.spinBoxes, 1);
    EXPECT_EQ(choices.lineEdits, 1);
    EXPECT_EQ(choices.comboBoxes, 1);
    ASSERT_NE(choices.copies, nullptr);
    // The PDF file printer writes one copy: that is what it offers.
    ASSERT_TRUE(dialog.PdfFileChosen());
    // The printer came in with two copies; the dialog shows one and locks the field.
    EXPECT_EQ(choices.copies->value(), 1);
    EXPECT_FALSE(choices.copies->isEnabled());

    // Accepting writes the dialog's settings back to the printer, which the next checks read.
    dialog.accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    EXPECT_EQ(printer.fromPage(), 0);

    // A document of two pages printed there is those two pages, once.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    {
        // The inner block destroys the canvas before the file is read back.
        QtPrinterCanvas canvas(printer, QFont(QStringLiteral("Liberation Sans"), 10), Qt::black);
        canvas.TextOut(0, 0, QStringLiteral("uno"));
        canvas.NewPage();
        canvas.TextOut(0, 0, QStringLiteral("dos"));
        canvas.EndDoc();
    }
    const QStringList pages = PdfTextPages(printer.outputFileName());
    // Two pages and not four: the copy count of 2 set at the start no longer applies.
    ASSERT_EQ(pages.size(), 2);
    // Trimmed, because pdftotext surrounds the words with blanks and line ends.
    EXPECT_EQ(pages[0].trimmed(), QStringLiteral("uno"));
    EXPECT_EQ(pages[1].trimmed(), QStringLiteral("dos"));
}

}  // namespace

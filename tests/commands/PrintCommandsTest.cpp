// The print commands with scripted dialogs; what they print goes to a
// fixed-metric canvas, so the document begun (or not) can be seen.
#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <algorithm>
#include "print/FakeCanvas.h"
#include "platform/Printer.h"
#include "support/ProgramFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// Fixture for the two print commands, driven through Button8Click and Button9Click. A test opens a
// file of records, queues the answers each dialog will give, runs the handler, and then compares
// the recorded dialog calls with what reached the log. Answers must be queued before the handler
// runs, since the dialogs are answered from inside it.
class PrintCommandsTest : public ProgramFixture {
protected:
    PrintCommandsTest() {
        // The lambda captures the fixture, not a copy of its values, so pageHeight is read when a
        // job asks for its canvas. A test may therefore shrink the page after construction, as
        // long as it does so before printing. Font and colour are noted at the same moment, which
        // makes them those of the latest job.
        form->Printer->CanvasFactory = [this](QPrinter&, const QFont& font, const QColor& color) {
            log.font = font;
            log.color = color;
            return std::unique_ptr<PrinterCanvas>(std::make_unique<FakeCanvas>(log, 2000, pageHeight));
        };
    }
    void Open(const std::vector<TEmpleado>& records) { OpenDataFile(WriteDataFile("datos.orv", records)); }

    std::vector<QString> Printed() const {
        std::vector<QString> texts;
        for (const auto& d : log.drawn) texts.push_back(d.text);
        return texts;
    }
    bool PrintedLine(const QString& line) const { return log.Printed(line); }
    // Keeps the call order but drops OpenFile, so that expected sequences hold only the dialogs
    // that matter after the data file has been opened.
    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const auto& call : dialogs.calls)
            if (call.kind != Kind::OpenFile) kinds.push_back(call.kind);
        return kinds;
    }

    FakeCanvasLog log;
    // Tall enough that the few records of these tests stay on one page; the page-break test lowers
    // it.
    int pageHeight = 100000;
    const QString pdf = HomePath() + "/salida.pdf";
};

TEST_F(PrintCommandsTest, PrintsTheLastEmployeeOfTheNameAfterShowingItReadOnly) {
    TEmpleado first = Record("Ana", 160, 50);
    TEmpleado second = Record("Ana", 8, 12.5L);
    // The two records named Ana differ in Cargo, so the panel and the sheet reveal which of them
    // was picked.
    second.Cargo.Store("Cajera");
    Open({first, Record("Bruno"), second, Record("Carla")});
    dialogs.inputAnswers.push_back(QStringLiteral("Ana"));
    dialogs.confirmAnswers.push_back(ModalResult::Yes);
    dialogs.printAnswers.push_back(pdf);

    form->Button8Click();

    const auto input = dialogs.CallsOf(Kind::InputBox);
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0].caption, "Imprimir Empleado");
    EXPECT_EQ(input[0].text, "Introduce Nombre");
    EXPECT_EQ(input[0].maxLength, 255);
    const auto confirm = dialogs.CallsOf(Kind::ConfirmAt);
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(confirm[0].text, QStringLiteral("¿ Afirma que desea Imprimir este Empleado ?"));
    EXPECT_EQ(confirm[0].position, QPoint(260, 70));
    // The order matters: the name is asked first, then the confirmation, and the print dialog
    // comes last.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::InputBox, Kind::ConfirmAt, Kind::SetUpPrinter}));

    // Positions count from zero: Ana 0, Bruno 1, Ana 2, Carla 3. A result of 2 shows that the
    // later match wins over the first.
    EXPECT_EQ(form->State.PosImprimir.In(form->State.Archivo), 2);
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit4")->text(), "Cajera");
    // The same 12.5 appears in two formats: rounded to a whole number and padded to three
    // characters in the panel, with two decimals on paper. The half goes up to 13; rounding to
    // even would have given 12.
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit11")->text(), " 13");  // the panel's format ...
    EXPECT_TRUE(
        PrintedLine(QStringLiteral("                    Precio de Hora común : $    12.50")));  // ... the sheet's
    EXPECT_TRUE(PrintedLine("                    Cargo Laboral : Cajera"));
    for (QLineEdit* edit : form->PanelEdits()) {
        EXPECT_TRUE(edit->isVisibleTo(form.get()));
        EXPECT_TRUE(edit->isReadOnly());
    }
    EXPECT_EQ(Control<QLabel>(*form, "Label11")->text(), QStringLiteral("Precio H. Común"));
    EXPECT_TRUE(Control<QLabel>(*form, "Label11")->isVisibleTo(form.get()));
    // Begun and ended are counted separately, so a job left open would show as 1 and 0.
    EXPECT_EQ(log.documents, 1);
    EXPECT_EQ(log.documentsEnded, 1);
    // An answer left in a queue would mean that an expected dialog never appeared.
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

// One search that must fail: the names in the file and what the input box returns. An empty typed
// means the box was cancelled, which differs from typing an empty string.
struct NotFoundCase {
    const char* name;
    std::vector<std::string> names;
    std::optional<QString> typed;
};

class PrintOneNotFound : public PrintCommandsTest, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(PrintOneNotFound, ShowsTheNoticeAndGoesNoFurther) {
    std::vector<TEmpleado> records;
    for (const auto& name : GetParam().names) records.push_back(Record(name));
    Open(records);
    dialogs.inputAnswers.push_back(GetParam().typed);

    form->Button8Click();

    // Neither a confirmation nor the print dialog may follow the notice.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::InputBox, Kind::ShowMessage}));
    EXPECT_EQ(dialogs.Messages(), std::vector<QString>{"El Registro no ha sido encontrado"});
    EXPECT_EQ(dialogs.CallsOf(Kind::ShowMessage)[0].caption, application.Title);
    EXPECT_EQ(log.documents, 0);
}

// "ana" does not find "Ana", so the comparison respects letter case. The cancelled box is searched
// as an empty name, and it fails here only because no record has one; the next test supplies such
// a record and the print goes ahead.
INSTANTIATE_TEST_SUITE_P(Cases, PrintOneNotFound,
                         ::testing::Values(NotFoundCase{"EmptyFile", {}, QStringLiteral("Ana")},
                                           NotFoundCase{"OtherLetterCase", {"Ana"}, QStringLiteral("ana")},
                                           NotFoundCase{"CancelWithNoEmptyName", {"Ana"}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintCommandsTest, CancelInTheInputBoxLooksForTheEmptyName) {
    Open({Record("Ana"), Record(""), Record("Bruno")});
    dialogs.inputAnswers.push_back(std::nullopt);
    dialogs.confirmAnswers.push_back(ModalResult::Yes);
    dialogs.printAnswers.push_back(pdf);

    form->Button8Click();

    // The unnamed record sits between Ana at 0 and Bruno at 2.
    EXPECT_EQ(form->State.PosImprimir.In(form->State.Archivo), 1);
    EXPECT_TRUE(PrintedLine("                    Nombre Completo : "));
}

// printDialogShown decides both whether an answer is queued for the print dialog and how many
// times that dialog must appear.
struct ConfirmCase {
    const char* name;
    ModalResult answer;
    bool printDialogShown;
};

class PrintOneConfirmation : public PrintCommandsTest, public ::testing::WithParamInterface<ConfirmCase> {};

// Escape in the confirmation answers No; only No stops.
TEST_P(PrintOneConfirmation, OnlyNoStopsBeforeThePrintDialog) {
    Open({Record("Ana")});
    dialogs.inputAnswers.push_back(QStringLiteral("Ana"));
    dialogs.confirmAnswers.push_back(GetParam().answer);
    // Queued only when the dialog is expected; otherwise the unused answer would fail the
    // AllAnswersUsed check below.
    if (GetParam().printDialogShown) dialogs.printAnswers.push_back(std::nullopt);  // then Cancel there

    form->Button8Click();

    EXPECT_EQ(dialogs.CallsOf(Kind::SetUpPrinter).size(), GetParam().printDialogShown ? 1u : 0u);
    EXPECT_EQ(log.documents, 0);  // nothing printed, no job begun
    // The panel is filled before the confirmation is asked, so the employee stays on show,
    // read-only, even when nothing is printed.
    EXPECT_EQ(form->TypedName()->text(), "Ana");
    EXPECT_TRUE(form->TypedName()->isReadOnly());
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

// Closing by the title bar yields Closed, not No, so the command carries on to the print dialog
// just as it does after Yes.
INSTANTIATE_TEST_SUITE_P(Cases, PrintOneConfirmation,
                         ::testing::Values(ConfirmCase{"NoOrEscape", ModalResult::No, false},
                                           ConfirmCase{"TitleBarClose", ModalResult::Closed, true},
                                           ConfirmCase{"YesThenCancelInPrintDialog", ModalResult::Yes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintCommandsTest, AFileThatCannotBeReopenedStopsBothCommandsBeforeAnyDialog) {
    const QString path = WriteDataFile("datos.orv", {Record("Ana")});
    OpenDataFile(path);
    // The file goes away after it was opened successfully, so the failure comes from the commands
    // opening it again.
    QFile::remove(path);
    // Guard turns the exception that leaves the handler into a message box, which is why each
    // command contributes one MessageBox and the test itself goes on.
    application.Guard([this] { form->Button8Click(); });
    application.Guard([this] { form->Button9Click(); });
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::MessageBox, Kind::MessageBox}));
    EXPECT_EQ(dialogs.Messages(), (std::vector<QString>{"File not found.", "File not found."}));
    EXPECT_EQ(log.documents, 0);
}

TEST_F(PrintCommandsTest, PrintAllOnAnEmptyFileShowsOnlyTheNotice) {
    Open({});
    form->Button9Click();
    // On an empty file not even the first of the two confirmations is asked.
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::ShowMessage});
    EXPECT_EQ(dialogs.Messages(),
              std::vector<QString>{QStringLiteral("El Archivo esta vacío, no hay nada que Imprimir")});
}

// One way of stopping the full listing. boxes is the number of confirmations that must appear, and
// an empty printAnswer cancels the print dialog.
struct PrintAllCase {
    const char* name;
    std::vector<int> boxAnswers;
    std::optional<QString> printAnswer;  // only when the print dialog is reached
    size_t boxes;
    bool printDialogShown;
};

class PrintAllStops : public PrintCommandsTest, public ::testing::WithParamInterface<PrintAllCase> {};

TEST_P(PrintAllStops, EitherConfirmationOrThePrintDialogCanStopIt) {
    Open({Record("Ana"), Record("Bruno")});
    for (int answer : GetParam().boxAnswers) dialogs.messageBoxAnswers.push_back(answer);
    if (GetParam().printDialogShown) dialogs.printAnswers.push_back(GetParam().printAnswer);

    form->Button9Click();

    const auto boxes = dialogs.CallsOf(Kind::MessageBox);
    // Must stop the test on a mismatch, because the loop below uses the box index to read a
    // two-element array.
    ASSERT_EQ(boxes.size(), GetParam().boxes);
    const QString texts[] = {QStringLiteral("¿ Estas totalmente seguro de Imprimir el Archivo completo ?"),
                             QStringLiteral("Pero ... ¿ Está realmente seguro ?")};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, QStringLiteral("Impresión"));
        EXPECT_EQ(boxes[i].flags, unsigned(MB_OKCANCEL));
    }
    EXPECT_EQ(dialogs.CallsOf(Kind::SetUpPrinter).size(), GetParam().printDialogShown ? 1u : 0u);
    EXPECT_EQ(log.documents, 0);
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

// With {IDOK, IDCANCEL} the first box is accepted and the second refused: two boxes, no print
// dialog, no document. Only {IDOK, IDOK} gets as far as the print dialog, which is then cancelled.
INSTANTIATE_TEST_SUITE_P(Cases, PrintAllStops,
                         ::testing::Values(PrintAllCase{"FirstCancelled", {IDCANCEL}, std::nullopt, 1, false},
                                           PrintAllCase{"SecondCancelled", {IDOK, IDCANCEL}, std::nullopt, 2, false},
                                           PrintAllCase{"PrintDialogCancelled", {IDOK, IDOK}, std::nullopt, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintCommandsTest, PrintAllLeavesThePanelAndBreaksPagesInsideBlocks) {
    Open({Record("Ana"), Record("Bruno")});
    // The panel shows an employee from an earlier print.
    dialogs.inputAnswers.push_back(QStringLiteral("Ana"));
    // No ends the first command without a document but leaves Ana in the panel, ready to show
    // whether the full listing disturbs it.
    dialogs.confirmAnswers.push_back(ModalResult::No);
    form->Button8Click();

    // Set before the second command, since the height is taken when the canvas is made.
    pageHeight = 200;  // 13 to 15 lines a page
    dialogs.messageBoxAnswers = {IDOK, IDOK};
    dialogs.printAnswers.push_back(pdf);
    form->Button9Click();

    EXPECT_EQ(form->TypedName()->text(), "Ana");
    EXPECT_TRUE(form->TypedName()->isReadOnly());
    EXPECT_EQ(log.documents, 1);
    EXPECT_EQ(log.documentsEnded, 1);
    EXPECT_GE(log.pages, 3);
    const auto texts = Printed();
    // The heading belongs to the listing, not to the page: it appears once although the job covers
    // three pages or more.
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         QStringLiteral("                                    IMPRESIÓN  DE  EMPLEADOS")),
              1);
    // Two employees give two rules of 90 dashes, however many pages they spread over.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QString(90, '-')), 2);
    // The second page starts in the middle of Ana's block.
    const auto secondPage = std::find_if(log.drawn.begin(), log.drawn.end(), [](const auto& d) { return d.page == 1; });
    // Pages count from zero, so page 1 is the second sheet. The check guards the dereferences that
    // follow.
    ASSERT_NE(secondPage, log.drawn.end());
    EXPECT_EQ(secondPage->y, 0);
    EXPECT_FALSE(secondPage->text.contains("Nombre Completo"));
    // The shared record is left holding the last employee read, while the panel still shows Ana.
    EXPECT_EQ(form->State.Empleado.Nombre.Text(), "Bruno");
}

TEST_F(PrintCommandsTest, AnOverflowEndsTheJobWithWhatWasWrittenAndShowsTheError) {
    Open({Record("Ana", 1, 1), Record("Grande", 1e20L, 1e20L), Record("Carla", 1, 1)});
    dialogs.messageBoxAnswers = {IDOK, IDOK};
    dialogs.printAnswers.push_back(pdf);

    application.Guard([this] { form->Button9Click(); });

    EXPECT_EQ(dialogs.Messages().back(), "Floating point overflow.");
    // The job is ended even though an exception cut it short, so what was drawn before the failure
    // is kept.
    EXPECT_EQ(log.documentsEnded, 1);
    // The name line of Grande is drawn before the overflow is raised, so that block is partly on
    // paper; Carla is never reached.
    EXPECT_TRUE(PrintedLine("                    Nombre Completo : Grande"));
    EXPECT_FALSE(PrintedLine("                    Nombre Completo : Carla"));
}

TEST_F(PrintCommandsTest, TheChosenFontIsKeptForEveryLaterPrint) {
    Open({Record("Ana")});
    // Taken from the same printer the form uses, so the expected pixel sizes follow its
    // resolution.
    const int dpi = form->Printer->QtPrinter().logicalDpiY();

    // At first: "MS Sans Serif", 8 points carried to the printer, window-text colour.
    dialogs.fontAnswers.push_back(std::nullopt);
    form->Button7Click();
    const FontChoice initial = dialogs.CallsOf(Kind::ChooseFont)[0].font;
    EXPECT_EQ(initial.Font.family(), "MS Sans Serif");
    EXPECT_EQ(initial.Font.pointSize(), 8);
    dialogs.inputAnswers.push_back(QStringLiteral("Ana"));
    dialogs.confirmAnswers.push_back(ModalResult::Yes);
    dialogs.printAnswers.push_back(pdf);
    form->Button8Click();
    EXPECT_EQ(log.font.family(), "MS Sans Serif");
    // Points become pixels at 72 to the inch, and the added 36 rounds to the nearest. At 600 dpi,
    // 8 points give 4836 / 72 = 67, where plain division would give 66.
    EXPECT_EQ(log.font.pixelSize(), (8 * dpi + 36) / 72);
    EXPECT_EQ(log.color, form->palette().color(QPalette::WindowText));

    FontChoice chosen{QFont(QStringLiteral("Liberation Mono"), 12), QColor(Qt::darkBlue)};
    chosen.Font.setBold(true);
    chosen.Font.setUnderline(true);
    dialogs.fontAnswers.push_back(chosen);
    form->Button7Click();
    // Cancelled later: the choice stays, and the dialog opens on it.
    dialogs.fontAnswers.push_back(std::nullopt);
    form->Button7Click();
    // Index 2 is the third opening: the first was cancelled, the second made the choice, and this
    // one was cancelled after being offered that choice.
    EXPECT_EQ(dialogs.CallsOf(Kind::ChooseFont)[2].font.Font, chosen.Font);

    // Printing twice shows that a job does not use up the chosen font.
    for (int i = 0; i < 2; ++i) {
        dialogs.messageBoxAnswers = {IDOK, IDOK};
        dialogs.printAnswers.push_back(pdf);
        form->Button9Click();
        EXPECT_EQ(log.font.family(), "Liberation Mono");
        // Twelve points are a sixth of an inch, so at 600 dpi this is exactly 100 and needs no
        // rounding term.
        EXPECT_EQ(log.font.pixelSize(), 12 * dpi / 72);
        EXPECT_TRUE(log.font.bold());
        EXPECT_TRUE(log.font.underline());
        EXPECT_EQ(log.color, QColor(Qt::darkBlue));
    }
    // One single-employee print and two full listings; choosing a font begins no document.
    EXPECT_EQ(log.documents, 3);
}

}  // namespace

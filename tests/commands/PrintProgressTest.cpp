// The progress window of "Imprimir todos los Empleados": what it is told,
// and what cancelling it leaves on paper.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include "print/FakeCanvas.h"
#include "platform/Printer.h"
#include "platform/QtDialogs.h"
#include "support/ProgramFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// Closing line of a complete listing. It is compared whole, leading spaces included, so its
// absence shows that a listing was cut short.
const QString Footer = QStringLiteral("                    Programa para Control de Empleados");

// Fixture for the full listing and its progress window. Tests set the point of cancelling in the
// scripted dialogs, print, and then compare the steps reported with the names that were drawn.
class PrintProgressTest : public ProgramFixture {
protected:
    void Open(const std::vector<std::string>& names) {
        std::vector<TEmpleado> records;
        for (const auto& name : names) records.push_back(Record(name, 10, 2));
        OpenDataFile(WriteDataFile("datos.orv", records));
    }
    // Prints the whole file after both confirmations.
    void PrintAll(const QString& pdf) {
        // Assigning replaces whatever was queued, so PrintAll can be called more than once in a
        // test, each time with two fresh confirmations.
        dialogs.messageBoxAnswers = {IDOK, IDOK};
        dialogs.printAnswers.push_back(pdf);
        application.Guard([this] { form->Button9Click(); });
    }
    // Opt-in: a test that skips this call prints through the real printer to the given path, and
    // log stays empty.
    void UseFakeCanvas() { PrintOnFakeCanvas(*form, log); }
    // The names on the "Nombre Completo" lines printed, in order.
    std::vector<std::string> PrintedNames() const {
        const QString prefix = QStringLiteral("                    Nombre Completo : ");
        std::vector<std::string> names;
        for (const auto& d : log.drawn)
            if (d.text.startsWith(prefix)) names.push_back(d.text.mid(prefix.size()).toStdString());
        return names;
    }
    bool FooterPrinted() const {
        return std::any_of(log.drawn.begin(), log.drawn.end(), [](const auto& d) { return d.text == Footer; });
    }

    FakeCanvasLog log;
    const QString pdf = HomePath() + "/listado.pdf";
};

// cancelAt is the progress step at which the window starts to report a cancel; with no value it
// never does. printed lists the employees expected on paper, in file order.
struct CancelCase {
    const char* name;
    std::optional<int> cancelAt;
    std::vector<std::string> printed;
    bool footer;
};

class PrintAllCancel : public PrintProgressTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancel takes effect between two employees: the job ends (it is not left
// open) with whole blocks only, and without the closing line of a full listing.
TEST_P(PrintAllCancel, EndsTheJobAfterTheLastWholeEmployee) {
    UseFakeCanvas();
    dialogs.cancelProgressAt = GetParam().cancelAt;

    Open({"Ana", "Bruno", "Carla", "Dario"});
    PrintAll(pdf);

    // An error would add a third message.
    EXPECT_EQ(dialogs.Messages().size(), 2u);  // the two confirmations, no error
    EXPECT_EQ(log.documents, 1);
    EXPECT_EQ(log.documentsEnded, 1);
    EXPECT_EQ(PrintedNames(), GetParam().printed);
    EXPECT_EQ(FooterPrinted(), GetParam().footer);
    const auto printed = static_cast<int>(GetParam().printed.size());
    // Each printed employee reports one step, after 0 has been shown at the opening. Cancelling at
    // 2 of 4 leaves exactly the steps "1 de 4" and "2 de 4". The check also guards the indexing in
    // the loop.
    ASSERT_EQ(dialogs.progressSteps.size(), size_t(printed));
    for (int i = 0; i < printed; ++i)
        EXPECT_EQ(dialogs.progressSteps[i], (ScriptedDialogs::ProgressStep{
                                                i + 1, QStringLiteral("Imprimiendo empleados... %1 de 4").arg(i + 1)}));
    // The window must be gone whether the listing ended by itself or was cancelled.
    EXPECT_EQ(dialogs.openProgressWindows, 0);
    // The employee after the cancel is not even loaded: with a cancel at 2, the shared record
    // still holds Bruno, not Carla.
    EXPECT_EQ(form->State.Empleado.Nombre.Text(), GetParam().printed.back());
}

// The last case separates the two results: a cancel that arrives with the fourth employee leaves
// all four on paper but still suppresses the footer.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAllCancel,
    ::testing::Values(CancelCase{"NotCancelled", std::nullopt, {"Ana", "Bruno", "Carla", "Dario"}, true},
                      CancelCase{"CancelledAfterTheFirst", 1, {"Ana"}, false},
                      CancelCase{"CancelledInTheMiddle", 2, {"Ana", "Bruno"}, false},
                      CancelCase{"CancelledWithTheLast", 4, {"Ana", "Bruno", "Carla", "Dario"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintProgressTest, TheWindowIsAskedForOnceTheJobIsUnderWayWithItsTexts) {
    UseFakeCanvas();
    Open({"Ana", "Bruno", "Carla"});
    PrintAll(pdf);

    std::vector<Kind> kinds;
    for (const auto& call : dialogs.calls)
        if (call.kind != Kind::OpenFile) kinds.push_back(call.kind);
    // Progress comes after the print dialog, so a listing refused earlier never shows the window.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::MessageBox, Kind::MessageBox, Kind::SetUpPrinter, Kind::Progress}));
    const auto progress = dialogs.CallsOf(Kind::Progress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].caption, QStringLiteral("Impresión"));
    EXPECT_EQ(progress[0].text, QStringLiteral("Imprimiendo empleados... 0 de 3"));
    EXPECT_EQ(progress[0].cancelText, QStringLiteral("Cancelar"));
    EXPECT_EQ(progress[0].total, 3);
}

// A failure part-way takes the window down before the error box shows.
TEST_F(PrintProgressTest, AnOverflowClosesTheWindowBeforeTheErrorBox) {
    UseFakeCanvas();
    OpenDataFile(WriteDataFile("datos.orv", {Record("Ana", 1, 1), Record("Grande", 1e20L, 1e20L)}));
    // Starts at -1 so that a missing error box cannot pass for a count of zero open windows.
    int windowsAtErrorBox = -1;
    // Runs on each dialog call and samples the count while the error box is being asked for.
    // Looking after PrintAll would be too late to tell which came first.
    dialogs.onCall = [&](const ScriptedDialogs::Call& call) {
        if (call.flags & MB_ICONERROR) windowsAtErrorBox = dialogs.openProgressWindows;
    };
    PrintAll(pdf);

    EXPECT_EQ(dialogs.Messages().back(), "Floating point overflow.");
    EXPECT_EQ(windowsAtErrorBox, 0);
    // The failed job is closed as well, not left open on the printer.
    EXPECT_EQ(log.documentsEnded, 1);
}

// Through the real printer: the cancelled job is a whole PDF holding the
// employees written before the cancel, and the printer prints again at once.
TEST_F(PrintProgressTest, ACancelledPdfIsWholeAndThePrinterIsFreeAgain) {
    // The text can be read back only with this external tool, so a machine without it skips the
    // test and does not fail it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    const auto pdfText = [](const QString& file) {
        QProcess process;
        // The final "-" sends the text to standard output, from where it is read below.
        process.start("pdftotext", {"-enc", "UTF-8", file, "-"});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("Empleado " + std::to_string(i));

    Open(names);
    // Names count from 0 but steps from 1, so a cancel at step 25 leaves "Empleado 0" to "Empleado
    // 24". That makes 24 the last name to find and 25 the first that must be absent.
    dialogs.cancelProgressAt = 25;
    PrintAll(pdf);
    const QString cancelled = pdfText(pdf);
    EXPECT_TRUE(cancelled.contains("Nombre Completo : Empleado 24"));
    EXPECT_FALSE(cancelled.contains("Empleado 25"));
    EXPECT_FALSE(cancelled.contains("Programa para Control de Empleados"));

    // Without this the second listing would stop at 25 as well, and it has to reach "Empleado 39"
    // and the footer.
    dialogs.cancelProgressAt.reset();
    const QString again = HomePath() + "/otra.pdf";
    PrintAll(again);
    const QString whole = pdfText(again);
    EXPECT_TRUE(whole.contains("Nombre Completo : Empleado 39"));
    EXPECT_TRUE(whole.contains("Programa para Control de Empleados"));
    // Two confirmations for each of the two listings.
    EXPECT_EQ(dialogs.Messages().size(), 4u);  // confirmations only, no error box
}

// The Qt window: its texts, modal, kept back for a second, and its button cancels.
TEST(QtProgressWindowTest, CarriesTheTextsAndItsButtonCancels) {
    const auto dialog = QtDialogs::MakeProgress(
        QStringLiteral("Impresión"), QStringLiteral("Imprimiendo empleados... 0 de 7"), QStringLiteral("Cancelar"), 7);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Impresión"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Imprimiendo empleados... 0 de 7"));
    EXPECT_EQ(dialog->maximum(), 7);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    // Qt holds the dialog back for this time, so short listings do not flash a window; this is
    // also why it is not yet visible below.
    EXPECT_GE(dialog->minimumDuration(), 1000);
    EXPECT_FALSE(dialog->isVisible());

    QtProgressWindow window(
        QtDialogs::MakeProgress(QStringLiteral("Impresión"), QString(), QStringLiteral("Cancelar"), 7));
    window.SetProgress(3, QStringLiteral("Imprimiendo empleados... 3 de 7"));
    EXPECT_EQ(window.Dialog().value(), 3);
    EXPECT_EQ(window.Dialog().labelText(), QStringLiteral("Imprimiendo empleados... 3 de 7"));
    EXPECT_FALSE(window.Cancelled());
    QPushButton* cancel = nullptr;
    // QProgressDialog offers no getter for its cancel button, so it is looked up among the child
    // widgets by its text.
    for (auto* button : window.Dialog().findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancelar")) cancel = button;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(window.Cancelled());
    // A full bar does not forget the cancel: the work still sees it.
    window.SetProgress(7, QString());
    // By default QProgressDialog resets itself on reaching its maximum, which clears its own
    // cancelled state. The wrapper has to keep the answer, or a cancel pressed during the last
    // employee would be lost.
    EXPECT_TRUE(window.Cancelled());
}

}  // namespace

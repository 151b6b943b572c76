// `empleados imprimir`: the same document as the window's "Imprimir todos
// los Empleados", page for page, read back from the PDF with pdftotext.
#include <gtest/gtest.h>
#include <QProcess>
#include <QStandardPaths>
#include <sstream>
#include "cli/CommandLine.h"
#include "support/PdfText.h"
#include "support/ProgramFixture.h"

namespace {

// Drives the same data file through two routes in one process, the form's buttons fed by queued
// dialog answers and RunCommandLine with an argument list, then compares the text of the two PDFs.
// The window's output serves as the expected value, so no page text is stored here.
class ImprimirTest : public ProgramFixture {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp keeps the test body from running, so without the tool every test of
        // this fixture is reported as skipped rather than failed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }

    // The PDF's text page by page, exactly as pdftotext lays it out.
    static std::vector<QString> Pages(const QString& pdf) {
        const QStringList pages = PdfTextPages(pdf);
        return {pages.begin(), pages.end()};
    }

    static TEmpleado Employee(int i) { return PayrollEmployee(i); }

    // The window's print-all, through the scripted dialogs, to `pdf`.
    void PrintFromTheWindow(const QString& data, const QString& pdf, const std::optional<FontChoice>& font) {
        OpenDataFile(data);
        // With no font the font button is never clicked, so the form prints with whatever it
        // starts with. Each answer is queued before the click that uses it.
        if (font) {
            dialogs.fontAnswers.push_back(*font);
            form->Button7Click();
        }
        dialogs.messageBoxAnswers = {IDOK, IDOK};
        dialogs.printAnswers.push_back(pdf);
        application.Guard([this] { form->Button9Click(); });
        form->State.Archivo.Close();  // the window keeps it open, and locked
    }

    struct Run {
        int status;
        std::string err;
    };
    // Standard output is captured but dropped; callers see only the exit status and the error
    // text.
    static Run Command(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int status = RunCommandLine(args, out, err);
        return {status, err.str()};
    }
};

TEST_F(ImprimirTest, ThePdfIsTheWindowsPrintAllPageForPage) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 120; ++i) records.push_back(Employee(i));
    // The bytes are Latin-1: ED is í and F1 is ñ. The literal is split because a hex escape
    // swallows every hex digit after it, so "\xEDa" would be read as one oversized character.
    records[3].Nombre.Store(
        "Mar\xED"
        "a Pe\xF1"
        "a");
    const QString data = WriteDataFile("datos.orv", records);
    const struct {
        std::optional<FontChoice> font;
        std::vector<std::string> options;
    } cases[] = {
        {std::nullopt, {}},  // the window's default printing font
        {FontChoice{QFont(QStringLiteral("Liberation Mono"), 11), QColor(Qt::black)},
         {"--fuente", "Liberation Mono", "--tamaño", "11"}},
    };
    for (const auto& c : cases) {
        const QString windowPdf = HomePath() + "/ventana.pdf";
        const QString ours = HomePath() + "/orden.pdf";
        // A new form for each case keeps the font chosen in one from carrying over into the next.
        form = std::make_unique<TForm1>(application);
        PrintFromTheWindow(data, windowPdf, c.font);
        std::vector<std::string> args = {"imprimir", data.toStdString(), "--pdf", ours.toStdString()};
        args.insert(args.end(), c.options.begin(), c.options.end());

        const Run run = Command(args);

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto expected = Pages(windowPdf);
        const auto pages = Pages(ours);
        // More than three pages are required so that page breaks are really compared. The size
        // check after it must stop the test on a mismatch, because the loop indexes both vectors
        // with the same p.
        ASSERT_GT(expected.size(), 3u);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p], expected[p]) << "page " << p + 1;
        QString all;
        // simplified() turns each run of whitespace into one space, so the search below does not
        // depend on the column padding of the layout.
        for (const QString& page : pages) all += page.simplified() + ' ';
        EXPECT_TRUE(all.contains(QStringLiteral("Nombre Completo : María Peña")));
    }
}

TEST_F(ImprimirTest, NothingToPrintOrNoFileToReadIsSaidAndNoPdfIsMade) {
    const QString empty = WriteDataFile("vacio.orv", {});
    const std::string pdf = (HomePath() + "/salida.pdf").toStdString();
    const Run run = Command({"imprimir", empty.toStdString(), "--pdf", pdf});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "empleados: " + empty.toStdString() + ": El Archivo esta vacío, no hay nada que Imprimir\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));

    const std::string missing = (HomePath() + "/otro.orv").toStdString();
    const Run none = Command({"imprimir", missing, "--pdf", pdf});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "empleados: " + missing + ": File not found. No hay ningún archivo con ese nombre.\n");

    // One record gets the command past the empty-file error, so the two failures below come from
    // the destination: first a folder that was never created, then an unknown printer name.
    const QString data = WriteDataFile("datos.orv", {Employee(0)});
    const std::string badPdf = (HomePath() + "/no/existe.pdf").toStdString();
    const Run bad = Command({"imprimir", data.toStdString(), "--pdf", badPdf});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "empleados: " + badPdf +
                           ": Invalid filename. La carpeta no existe, o el nombre no sirve para un archivo.\n");

    const Run printer = Command({"imprimir", data.toStdString(), "--impresora", "No Hay Tal"});
    EXPECT_EQ(printer.status, 1);
    EXPECT_EQ(printer.err, "empleados: no hay ninguna impresora llamada «No Hay Tal»\n");
}

}  // namespace

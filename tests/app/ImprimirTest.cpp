// `empleados imprimir`: the same document as the window's "Imprimir todos
// los Empleados", page for page, read back from the PDF with pdftotext.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cerrno>
#include <set>
#include <QStandardPaths>
#include <sstream>
#include "cli/CommandLine.h"
#include "cliprint/Imprimir.h"
#include "support/FailingFileSystem.h"
#include "support/PdfText.h"
#include "cli/ProgramRun.h"
#include "data/FileSystem.h"
#include "support/ProgramFixture.h"

namespace {

// Both routes to a printed list run inside the test process: the form's buttons with queued dialog
// answers, and RunCommandLine with Imprimir passed in. Without pdftotext the tests are skipped,
// since a skip raised in SetUp keeps the body from running.
class ImprimirTest : public ProgramFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }

    // The PDF's text page by page, exactly as pdftotext lays it out.
    static std::vector<QString> Pages(const QString& pdf) {
        const QStringList pages = PdfTextPages(pdf);
        return {pages.begin(), pages.end()};
    }

    // The window's print-all, through the scripted dialogs, to `pdf`.
    void PrintFromTheWindow(const QString& data, const QString& pdf, const std::optional<FontChoice>& font) {
        // Answers go into the queues before the click that uses them, because the click runs its
        // dialogs before it returns. Without a font the form keeps its own and no font answer is
        // queued.
        OpenDataFile(data);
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
    // Standard output is collected but not returned: the tests judge the status and the error
    // text. Running in-process is what lets an installed file system fail the command's calls.
    static Run Command(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int status = RunCommandLine(args, out, err, Imprimir);
        return {status, err.str()};
    }
};

TEST_F(ImprimirTest, ThePdfIsTheWindowsPrintAllPageForPage) {
    // 120 records make the list longer than three pages, which a check below demands, so page
    // breaks are compared too.
    std::vector<TEmpleado> records;
    for (int i = 0; i < 120; ++i) records.push_back(PayrollEmployee(i));
    // ED and F1 are í and ñ in Windows-1252. The literal is split after each escape because the
    // "a" that follows is a hex digit and would be read as part of it.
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
        // A new form for each case, so that no choice held by the last one carries over.
        form = std::make_unique<TForm1>(application);
        PrintFromTheWindow(data, windowPdf, c.font);
        std::vector<std::string> args = {"imprimir", data.toStdString(), "--pdf", ours.toStdString()};
        args.insert(args.end(), c.options.begin(), c.options.end());

        const Run run = Command(args);

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto expected = Pages(windowPdf);
        const auto pages = Pages(ours);
        ASSERT_GT(expected.size(), 3u);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p], expected[p]) << "page " << p + 1;
        QString all;
        // Runs of spaces and line breaks collapse to one space, so the column spacing does not
        // matter. Finding the name shows that the accents came out right, which equal pages alone
        // would not.
        for (const QString& page : pages) all += page.simplified() + ' ';
        EXPECT_TRUE(all.contains(QStringLiteral("Nombre Completo : María Peña")));
    }
}

// Four ways to fail: an empty file, a missing one, an output folder that does not exist, an
// unknown printer. Each gives status 1, and the whole error text is compared, so an extra line
// would fail the test.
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

    const QString data = WriteDataFile("datos.orv", {PayrollEmployee(0)});
    const std::string badPdf = (HomePath() + "/no/existe.pdf").toStdString();
    const Run bad = Command({"imprimir", data.toStdString(), "--pdf", badPdf});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "empleados: " + badPdf +
                           ": Invalid filename. La carpeta no existe, o el nombre no sirve para un archivo.\n");

    const Run printer = Command({"imprimir", data.toStdString(), "--impresora", "No Hay Tal"});
    EXPECT_EQ(printer.status, 1);
    EXPECT_EQ(printer.err, "empleados: no hay ninguna impresora llamada «No Hay Tal»\n");
}

// The files of a folder, hidden ones included: a failed print leaves no
// temporary file behind.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// Looks at both ends only: a file cut short loses the closing marker. The trim allows for a line
// break after it.
bool WholePdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"); }

// One clean run counts the file-system calls; then the command runs once more for each, with call
// n failing as if the disk were full. With 40 calls that makes 41 runs. After each failing run the
// folder may hold lista.pdf alone, with the old bytes or, once the new file is in place, a whole
// PDF.
TEST_F(ImprimirTest, AFailureAtAnyStepLeavesThePreviousPdfByteForByte) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 30; ++i) records.push_back(PayrollEmployee(i));
    const QString data = WriteDataFile("datos.orv", records);
    const QString folder = HomePath() + "/listas";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + "/lista.pdf";
    const QByteArray previous = "%PDF-1.4 la lista de ayer %%EOF";
    const auto writePrevious = [&] {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(previous);
    };
    const auto bytes = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    FailingFileSystem fs;
    ScopedFileSystem installed(fs);
    writePrevious();
    ASSERT_EQ(Command({"imprimir", data.toStdString(), "--pdf", pdf.toStdString()}).status, 0);
    const long calls = fs.Calls();
    std::set<std::string> failedKinds;
    for (long n = 1; n <= calls; ++n) {
        writePrevious();
        fs.FailAt(n, ENOSPC);
        const Run run = Command({"imprimir", data.toStdString(), "--pdf", pdf.toStdString()});
        // FailedCall can return null, and a std::string must not be built from a null pointer.
        const std::string kind = fs.FailedCall() ? fs.FailedCall() : "";
        SCOPED_TRACE(kind + " " + std::to_string(n));
        EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("lista.pdf")});
        // A failed call need not fail the command; if it reports success, the PDF must be
        // complete.
        if (run.status == 0) {
            EXPECT_TRUE(WholePdf(bytes()));
            continue;
        }
        EXPECT_EQ(run.status, 1);
        failedKinds.insert(kind);
        // The folder's sync comes after the rename: the new file is there,
        // but the command cannot say it will survive a power cut.
        if (kind == "SyncFolder")
            EXPECT_TRUE(WholePdf(bytes()));
        else
            EXPECT_EQ(bytes(), previous);
        // The output's own steps name the output.
        if (kind == "Sync" || kind == "Rename" || kind == "SyncFolder")
            EXPECT_EQ(run.err, "empleados: " + pdf.toStdString() + ": Disk full. El disco está lleno.\n");
    }
    fs.Disarm();
    // Shows that the loop really reached these steps: each kind must have made the command fail at
    // least once. Otherwise a step that stopped going through the file system would drop out of
    // the test unnoticed.
    for (const char* kind : {"Open", "Close", "Sync", "Rename", "SyncFolder", "PRead"})
        EXPECT_TRUE(failedKinds.count(kind)) << kind;
}

// A disk that fills up while Qt writes the PDF (which Qt does not report):
// the real program, its files limited to 8 KiB, a whole PDF being 100 KiB.
TEST_F(ImprimirTest, APdfCutShortByAFullDiskIsAFailureAndKeepsThePreviousOne) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 30; ++i) records.push_back(PayrollEmployee(i));
    const std::string data = WriteDataFile("datos.orv", records).toStdString();
    const QString folder = HomePath() + "/listas";
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string pdf = (folder + "/lista.pdf").toStdString();
    ASSERT_EQ(Command({"imprimir", data, "--pdf", pdf}).status, 0);
    QFile whole(QString::fromStdString(pdf));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray good = whole.readAll();
    whole.close();
    // The limit below is 16 blocks: 8 KiB at 512 bytes a block, 16 KiB if a shell counts 1024. A
    // PDF larger than 16 KiB is cut in either case, so the run cannot succeed by fitting in.
    ASSERT_GT(good.size(), 16 * 1024);
    const std::string errors = (HomePath() + "/errores.txt").toStdString();

    // The shell ignores SIGXFSZ, so a write past the limit fails (EFBIG)
    // instead of ending the program.
    const int status = RunProcess({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", ProgramPath(),
                                   "imprimir", data, "--pdf", pdf},
                                  {{2, Redirection::How::Append, errors}});

    // The shell's exec hands its process over to the program, so this is the program's own status;
    // the ignored signal stays ignored across it.
    EXPECT_EQ(status, 1);
    QFile after(QString::fromStdString(pdf));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
    EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("lista.pdf")});
    QFile message(QString::fromStdString(errors));
    ASSERT_TRUE(message.open(QIODevice::ReadOnly));
    // EFBIG is reported in the same words as ENOSPC in the test above, and nothing else may reach
    // the error output.
    EXPECT_EQ(message.readAll().toStdString(), "empleados: " + pdf + ": Disk full. El disco está lleno.\n");
}

}  // namespace

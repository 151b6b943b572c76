// `empleados imprimir --recibos`: a PDF per employee in a new folder that
// appears whole or not at all.
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <set>
#include "CliFixture.h"
#include "data/FileSystem.h"
#include "data/NumberText.h"
#include "operations/PayComputation.h"
#include "operations/SlipNames.h"
#include "operations/Utf8Text.h"
#include "support/FailingFileSystem.h"
#include "support/PdfText.h"

namespace {

// The tests compare the whole listing of their folder with an exact set, so a leftover under
// whatever name makes them fail. A skip in SetUp keeps the test's body from running.
class RecibosTest : public CliFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }
    // Everything in the test's folder, hidden names included.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        // QDir::AllEntries alone leaves out dot names; without QDir::Hidden a hidden temporary
        // folder would go unnoticed.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            names.insert(name.toStdString());
        return names;
    }
};

TEST_F(RecibosTest, OneSlipPerEmployeeUnderSafeDistinctNamesInsideTheFolder) {
    std::vector<TEmpleado> staff;
    // Names that are awkward as file names: path separators, a device name reserved on Windows,
    // dots at either end, control characters, Windows-1252 bytes (F1 is ñ, 80 is €), a repeated
    // name, an empty one and a long one. With Zoe they make twelve records.
    for (const char* nombre : {"../../x", "a/b", "CON", ".oculto", "nombre.", "tab\tcontrol\x01", "Mu\xF1oz \x80",
                               "Ana", "Ana", "", "0123456789012345678901234567890123456789"})
        staff.push_back(SheetEmployee(nombre, 160, 50, 10, 75, 1000));
    staff.push_back(SheetEmployee("Zoe", 1e20L, 1e20L, 0, 0, 0));  // the pay overflows: the slip stops there
    const std::string data = WriteData("nomina.orv", staff);
    const std::string folder = Path("recibos");

    const Run run = Command({"imprimir", data, "--recibos", folder});
    // Pay that overflows is a warning, not a failure: the status stays 0 and the slip is still
    // written, up to the amount that failed.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "empleados: aviso: registro 12: el sueldo no se pudo calcular (Floating point overflow); «12 Zoe.pdf» "
              "queda como lo imprime \"Imprimir Empleado\", hasta ahí\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"nomina.orv", "recibos"})) << "nothing outside the folder";

    std::set<std::string> expected;
    // Slip numbers count from 1, so index 0 gives "01" and the two employees named Ana differ at
    // least by their numbers, 8 and 9.
    for (std::size_t i = 0; i < staff.size(); ++i)
        expected.insert(SlipFileName(std::int64_t(i + 1), std::int64_t(staff.size()), Utf8Text(staff[i].Nombre)));
    // A set drops repeats, so equal sizes prove that the twelve names are distinct.
    ASSERT_EQ(expected.size(), staff.size());
    std::set<std::string> written;
    for (const QString& name :
         QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        written.insert(name.toStdString());
    EXPECT_EQ(written, expected);
    // Spelled out by hand, because the expected set comes from SlipFileName itself and would
    // follow a mistake in it. In "../../x" the slashes show as underscores and the leading dots
    // are gone, which leaves "_.._x".
    EXPECT_TRUE(written.count("01 _.._x.pdf"));
    EXPECT_TRUE(written.count("07 Muñoz €.pdf"));
    EXPECT_TRUE(written.count("10 (sin nombre).pdf"));

    // Each slip is that employee's sheet: one page, their name and net pay.
    for (std::size_t i = 0; i + 1 < staff.size(); ++i) {
        const std::string file =
            SlipFileName(std::int64_t(i + 1), std::int64_t(staff.size()), Utf8Text(staff[i].Nombre));
        const QStringList pages = PdfTextPages(QString::fromStdString(folder + "/" + file));
        // Has to stop the test here, since the checks below read pages[0].
        ASSERT_EQ(pages.size(), 1) << file;
        EXPECT_TRUE(pages[0].contains(QStringLiteral("IMPRESIÓN DE EMPLEADOS")));
        // pdftotext lays blanks out its own way: compared with single blanks;
        // a control character is drawn as the font draws it.
        const std::string nombre = Utf8Text(staff[i].Nombre);
        if (std::all_of(nombre.begin(), nombre.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x20; }))
            EXPECT_TRUE(pages[0].simplified().contains(
                (QStringLiteral("Nombre Completo : ") + QString::fromStdString(nombre)).simplified()))
                << file;
        // The net pay is computed again from the record, so a slip holding another employee's
        // sheet would not match.
        EXPECT_TRUE(pages[0].contains(QString::fromStdString(FormatNumber(ComputePayAmounts(staff[i]).liquido, 0, 2))));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Programa para Control de Empleados")));
    }
    // Zoe is left out of the loop above because her page has no net pay to look for. It must hold
    // the lines before the gross pay and nothing from there on.
    const QStringList stopped = PdfTextPages(QString::fromStdString(folder + "/12 Zoe.pdf"));
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_TRUE(stopped[0].contains(QStringLiteral("Precio de Hora extra")));
    EXPECT_FALSE(stopped[0].contains(QStringLiteral("SUELDO BRUTO")));
}

TEST_F(RecibosTest, AnExistingFolderIsRefusedAndLeftAsItWas) {
    const std::string data = WriteData("nomina.orv", {SheetEmployee("Ana", 160, 50, 10, 75, 1000)});
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(Path("recibos"))));
    // A file of the user's own, whose bytes and lack of company afterwards show that no slip was
    // added and nothing was replaced.
    WriteBytes(Path("recibos/mio.txt"), "mío");
    const Run run = Command({"imprimir", data, "--recibos", Path("recibos")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "empleados: " + Path("recibos") + ": " + Path("recibos") + " ya existe.\n");
    EXPECT_EQ(ReadBytes(Path("recibos/mio.txt")), "mío");
    EXPECT_EQ(QDir(QString::fromStdString(Path("recibos"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(Entries(), (std::set<std::string>{"nomina.orv", "recibos"}));

    const Run both = Command({"imprimir", data, "--recibos", Path("otra"), "--pdf", Path("x.pdf")});
    // Status 2 marks a mistake in the command line, while the refused folder above gives 1.
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(Lines(both.err).at(0), "empleados: --recibos no va con --pdf ni con --impresora");
}

// Runs the command once untouched to count its file-system calls, then once more for each call
// with that one failing. Whatever the result, the data file must be all that remains.
TEST_F(RecibosTest, AFailureAtAnyCallLeavesNoFolderAndNoTemporaryFolder) {
    const std::string data =
        WriteData("nomina.orv", {SheetEmployee("Ana", 160, 50, 10, 75, 1000), SheetEmployee("Beto", 100, 40, 0, 0, 0),
                                 SheetEmployee("Carla", 80, 60, 5, 90, 200)});
    const std::string folder = Path("recibos");
    FailingFileSystem failing;
    long calls = 0;
    {
        ScopedFileSystem scoped(failing);
        ASSERT_EQ(Command({"imprimir", data, "--recibos", folder}).status, 0);
        calls = failing.Calls();
    }
    // An existing folder is refused, so each run of the sweep needs the name free.
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    // Collects which kinds of call were really made to fail, for the coverage check at the end.
    std::set<std::string> kinds;
    for (long n = 1; n <= calls; ++n) {
        failing.FailAt(n, EIO);
        Run run;
        {
            // The scope covers the command alone and ends before the results are checked.
            ScopedFileSystem scoped(failing);
            run = Command({"imprimir", data, "--recibos", folder});
        }
        if (failing.FailedCall()) kinds.insert(failing.FailedCall());
        if (run.status == 0) {
            // Only a call whose failure the run can do without.
            EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 3) << n;
            // Clears the slips of a run that succeeded, both for the next run and for the check
            // below, which the two branches share.
            ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
        } else {
            // A failed run must also say something to the user.
            EXPECT_NE(run.err, "") << n;
        }
        EXPECT_EQ(Entries(), std::set<std::string>{"nomina.orv"})
            << "call " << n << " (" << (failing.FailedCall() ? failing.FailedCall() : "-") << ") " << run.err;
    }
    // The sweep reached the folder's own calls, and the slips' (each cut
    // from a document of several, which is then removed).
    for (const char* kind : {"MakeFolder", "PWrite", "Unlink", "SyncFileSystem", "SyncFolder", "RenameNoReplace"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " in " << ::testing::PrintToString(kinds);
}

}  // namespace

// `empleados cerrar-mes` and `empleados meses`: the month kept whole, the
// next month started all or nothing, a month never closed twice.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <set>
#include "CliFixture.h"
#include "data/FileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/PdfText.h"

namespace {

// Each test writes its own data file, runs the real command line on it and judges the result from
// what is on disk: the month's folder, its checksums, its PDFs, and the data file left behind.
class CerrarMesTest : public CliFixture {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so without the tool the whole class is
        // reported as skipped, even the tests that read no PDF.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }
    // Two records share a name, so receipts named by the name alone would overwrite each other.
    // The \xE9 is a Windows-1252 é, which must reach the receipts' file names as UTF-8. The third
    // record's advances exceed its pay, so one net pay is negative.
    std::vector<TEmpleado> Staff() const {
        return {SheetEmployee("Ana P\xE9rez", 160, 50, 10, 75, 1000), SheetEmployee("Beto", 100, 40.5L, 3, 60, 0),
                SheetEmployee("Ana P\xE9rez", 80, 60, 0, 0, 7000)};
    }
    // `sha256sum -c` in the month's folder: what the user would run.
    static bool SumsVerify(const std::string& folder) {
        QProcess check;
        // SHA256SUMS lists names relative to the month's folder, so the tool has to run from
        // inside it.
        check.setWorkingDirectory(QString::fromStdString(folder));
        check.start(QStringLiteral("sha256sum"),
                    {QStringLiteral("--quiet"), QStringLiteral("-c"), QStringLiteral("SHA256SUMS")});
        // The wait gives false on a timeout or when the tool could not start. The exit code means
        // something only after a normal exit, so that is tested before it.
        return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    }
    // The records with hours and advances at zero, every other byte kept.
    static std::vector<TEmpleado> Reset(std::vector<TEmpleado> records) {
        // The records came by value, so the caller keeps its own list to compare with an untouched
        // file.
        for (TEmpleado& e : records) e.HorasComunes = e.HorasExtras = e.AdelantosPedidos = Real48{};
        return records;
    }
    // Compares whole records, including bytes that no field's text shows, which SameFields would
    // let pass. The sizes go first so that memcmp cannot read past the shorter list.
    static bool SameRecords(const std::vector<TEmpleado>& a, const std::vector<TEmpleado>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TEmpleado)) == 0;
    }
    // Hidden entries count, so a leftover marker or temporary folder with a leading dot shows up
    // in the exact comparisons. A folder that does not exist gives an empty set, like an empty
    // one.
    std::set<std::string> Names(const std::string& folder) const {
        std::set<std::string> names;
        for (const QString& n :
             QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            names.insert(n.toStdString());
        return names;
    }
};

TEST_F(CerrarMesTest, KeepsTheMonthWholeAndStartsTheNextOne) {
    const std::vector<TEmpleado> staff = Staff();
    const std::string data = WriteData("nomina.orv", staff);
    // A mode other than the common 0644 shows where the copies' bits come from: 0640 without its
    // write bit is 0440, while 0644 would have given 0444.
    ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
    // Taken before the command, which rewrites this same file when it starts the next month.
    const std::string before = ReadBytes(data);
    const Run run = Command({"cerrar-mes", data, "2026-12"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string month = Path("nomina-meses/2026-12");
    EXPECT_EQ(run.out, "Mes 2026-12 cerrado en " + month +
                           "\nHoras Comunes, Horas Extras y Adelantos Pedidos en 0 para los 3 empleados\n");
    EXPECT_EQ(Names(month), (std::set<std::string>{"SHA256SUMS", "empleados.orv", "planilla.pdf", "recibos",
                                                   "resumen.csv", "resumen.pdf"}));
    // The number in front keeps the two employees called Ana Pérez apart.
    EXPECT_EQ(Names(month + "/recibos"), (std::set<std::string>{"1 Ana Pérez.pdf", "2 Beto.pdf", "3 Ana Pérez.pdf"}));
    EXPECT_EQ(Names(Path("nomina-meses")), std::set<std::string>{"2026-12"}) << "no temporary folder stays";
    EXPECT_EQ(ReadBytes(month + "/empleados.orv"), before);
    EXPECT_TRUE(SumsVerify(month));
    // The sha256sum check passes over files that the list does not name, so the list itself must
    // be seen to hold them. Two spaces stand between each sum and its name.
    const std::string sums = ReadBytes(month + "/SHA256SUMS");
    for (const char* file :
         {"  empleados.orv\n", "  planilla.pdf\n", "  recibos/1 Ana Pérez.pdf\n", "  resumen.csv\n", "  resumen.pdf\n"})
        EXPECT_NE(sums.find(file), std::string::npos) << file;
    // Read-only, with the data file's other bits.
    for (const char* file : {"/SHA256SUMS", "/empleados.orv", "/planilla.pdf", "/recibos/2 Beto.pdf"}) {
        struct stat info {};
        ASSERT_EQ(::stat((month + file).c_str(), &info), 0);
        // The mask drops the file type from st_mode and keeps the permission and special bits.
        EXPECT_EQ(info.st_mode & 07777, 0440u) << file;
    }
    // The next month: only the three numbers change.
    EXPECT_TRUE(SameRecords(ReadData(data), Reset(staff)));

    // A past month reprints exactly.
    ASSERT_EQ(Command({"imprimir", month + "/empleados.orv", "--pdf", Path("x.pdf")}).status, 0);
    // The text of the pages is compared, not the bytes, since a PDF may carry the time it was
    // made. The data file is already reset here, so the hours can only come from the copy.
    EXPECT_EQ(PdfTextPages(QString::fromStdString(Path("x.pdf"))),
              PdfTextPages(QString::fromStdString(month + "/planilla.pdf")));

    const Run meses = Command({"meses", data});
    EXPECT_EQ(meses.status, 0) << meses.err;
    // A heading and one line per closed month. It is an ASSERT because the next check reads index
    // 1.
    ASSERT_EQ(Lines(meses.out).size(), 2u) << meses.out;
    // The net pays as printed: 6065.63 + 3415.73 - 3124.00.
    EXPECT_EQ(Lines(meses.out)[1], "2026-12          3         6357.36  íntegro");

    // Closing it again is refused, and changes nothing.
    const std::string reset = ReadBytes(data);
    const Run again = Command({"cerrar-mes", data, "2026-12"});
    // Status 1 is a refusal or a failure while working; mistakes in the arguments give 2, as the
    // last test shows.
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "empleados: " + data + ": El mes 2026-12 ya está cerrado.\n");
    EXPECT_EQ(ReadBytes(data), reset);
    EXPECT_TRUE(SumsVerify(month));
}

TEST_F(CerrarMesTest, WithoutTheNextMonthTheFileStaysAndAgainIsRefused) {
    const std::string data = WriteData("nomina.orv", Staff());
    const std::string before = ReadBytes(data);
    const Run run = Command({"cerrar-mes", data, "2026-11", "--sin-nuevo-mes"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(data), before);
    // After this option the data file equals the month's copy, just as it does when a close is cut
    // before the reset. No pending marker may stay, or the two cases would look alike.
    EXPECT_EQ(Names(Path("nomina-meses/2026-11")).count(".nuevo-mes-pendiente"), 0u);
    // The copy equals the file, but no reset was asked for: still refused.
    const Run again = Command({"cerrar-mes", data, "2026-11"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(ReadBytes(data), before);
}

TEST_F(CerrarMesTest, MesesReportsAMissingOrAlteredFile) {
    const std::string data = WriteData("nomina.orv", Staff());
    ASSERT_EQ(Command({"cerrar-mes", data, "2026-10"}).status, 0);
    // This close works on the file that the first one reset, so its hours and advances are zero
    // and its net pay is 0.00.
    ASSERT_EQ(Command({"cerrar-mes", data, "2026-11"}).status, 0);
    const std::string month = Path("nomina-meses/2026-10");
    // Closed files are kept read-only, so the write bit has to come back before the file can be
    // altered.
    ASSERT_EQ(::chmod((month + "/planilla.pdf").c_str(), 0644), 0);
    std::string pdf = ReadBytes(month + "/planilla.pdf");
    // Flipping one bit leaves the size as it was, so only the checksum can tell that the file
    // changed.
    pdf[pdf.size() / 2] ^= 1;
    WriteBytes(month + "/planilla.pdf", pdf);
    // Removing a file needs write permission on its folder, not on the file, so no chmod is needed
    // here.
    ASSERT_EQ(::unlink((month + "/recibos/2 Beto.pdf").c_str()), 0);
    const Run meses = Command({"meses", data});
    EXPECT_EQ(meses.status, 1);
    const std::vector<std::string> lines = Lines(meses.out);
    ASSERT_EQ(lines.size(), 3u) << meses.out;
    EXPECT_NE(lines[1].find("2026-10"), std::string::npos);
    EXPECT_NE(lines[1].find("alterado: planilla.pdf; falta recibos/2 Beto.pdf"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("2026-11"), std::string::npos);
    EXPECT_NE(lines[2].find("íntegro"), std::string::npos) << "the second month's net pay is that of the reset file";
    EXPECT_NE(lines[2].find(" 0.00 "), std::string::npos) << lines[2];
}

// A first run without failures counts the file system calls. Then, for each n up to that count, a
// fresh run has its nth call fail with EIO, and whatever is left on disk must be one of the
// allowed states.
TEST_F(CerrarMesTest, AFailureAtAnyCallLeavesNoMonthOrAWholeOneAndTheFileBeforeOrWhollyReset) {
    const std::vector<TEmpleado> staff = Staff();
    const std::string data = WriteData("nomina.orv", staff);
    const std::string month = Path("nomina-meses/2026-12");
    FailingFileSystem failing;
    long calls = 0;
    {
        // The scope limits the counting, and later the failures, to the one command; the checks
        // after it run on the ordinary file system.
        ScopedFileSystem scoped(failing);
        ASSERT_EQ(Command({"cerrar-mes", data, "2026-12"}).status, 0);
        calls = failing.Calls();
    }
    bool finishedOne = false;
    for (long n = 1; n <= calls; ++n) {
        // Each round starts from the same state. A month left by the previous round would make the
        // command refuse at once, and the nth call would no longer be the one meant.
        QDir(QString::fromStdString(Path("nomina-meses"))).removeRecursively();
        WriteData("nomina.orv", staff);
        failing.FailAt(n, EIO);
        Run run;
        {
            ScopedFileSystem scoped(failing);
            run = Command({"cerrar-mes", data, "2026-12"});
        }
        // FailedCall can be null, and a std::string must not be built from a null pointer.
        const std::string kind = failing.FailedCall() ? failing.FailedCall() : "-";
        SCOPED_TRACE("call " + std::to_string(n) + " " + kind + " " + run.err);
        const std::vector<TEmpleado> now = ReadData(data);
        const bool unchanged = SameRecords(now, staff);
        EXPECT_TRUE(unchanged || SameRecords(now, Reset(staff)));
        const std::set<std::string> months = Names(Path("nomina-meses"));
        EXPECT_TRUE(months.empty() || months == std::set<std::string>{"2026-12"}) << "a temporary folder stayed";
        // The month is saved before the data file is reset, so with no month on disk the file must
        // still hold its old hours and the command must have reported the failure.
        if (months.empty()) {
            EXPECT_TRUE(unchanged);
            EXPECT_NE(run.status, 0);
            continue;
        }
        EXPECT_TRUE(SumsVerify(month));
        EXPECT_EQ(Command({"meses", data}).status, 0);
        // A failed call need not fail the whole run. What follows is for runs that reported a
        // failure although the month is complete.
        if (run.status == 0) continue;
        if (unchanged) {
            // Cut between the two steps: closing again finishes the reset.
            const Run finish = Command({"cerrar-mes", data, "2026-12"});
            EXPECT_EQ(finish.status, 0) << finish.err;
            EXPECT_EQ(Lines(finish.out).at(0),
                      "El mes 2026-12 ya estaba cerrado en " + month + "; faltaba empezar el mes siguiente");
            EXPECT_TRUE(SameRecords(ReadData(data), Reset(staff)));
            finishedOne = true;
        }
        // Then, as after any whole run, closing again is refused.
        EXPECT_EQ(Command({"cerrar-mes", data, "2026-12"}).status, 1);
    }
    // Without this the test could pass with no failure ever falling between saving the month and
    // resetting the file, leaving the recovery above untried.
    EXPECT_TRUE(finishedOne) << "the sweep reached the reset";
}

TEST_F(CerrarMesTest, CommandLineMistakesAreRefused) {
    const std::string data = WriteData("nomina.orv", Staff());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"cerrar-mes", data}, "faltan argumentos"},
        {{"cerrar-mes", data, "2026-13"}, "«2026-13» no es un mes: AAAA-MM, como 2026-12"},
        {{"cerrar-mes", data, "26-12"}, "«26-12» no es un mes: AAAA-MM, como 2026-12"},
        {{"cerrar-mes", data, "2026-12", "x"}, "sobra el argumento «x»"},
        {{"cerrar-mes", data, "2026-12", "--otra"}, "opción desconocida «--otra»"},
        {{"meses"}, "falta el archivo de empleados"},
    };
    for (const Case& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 2);
        // Only the first line is compared. With nothing on standard error, at() throws and the
        // test fails instead of reading past the end.
        EXPECT_EQ(Lines(run.err).at(0), "empleados: " + c.message);
    }
    // The arguments are judged before anything is created, even when the data file exists and only
    // the month is wrong.
    EXPECT_FALSE(Exists(Path("nomina-meses")));
    const Run none = Command({"meses", data});
    // Having no closed months is a normal answer, unlike a damaged month, which gives 1.
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "No hay meses cerrados en " + Path("nomina-meses") + "\n");
}

}  // namespace

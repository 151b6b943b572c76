// The month's commands as the installed program runs them: a process of its
// own that starts and ends Qt for its printing, several times over for
// `cerrar-mes` (the listing, the totals' page, the slips). The tests in the
// other programs keep one application for the whole run, so only here does
// a second printing meet what the first one left.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "cli/ProgramRun.h"
#include "support/ProgramFixture.h"

namespace {

class ProgramMonthTest : public ProgramFixture {
protected:
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {ProgramPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {{1, Redirection::How::Append, (HomePath() + "/salida.txt").toStdString()},
                                 {2, Redirection::How::Append, (HomePath() + "/errores.txt").toStdString()}});
    }
    QString Errors() const {
        QFile file(HomePath() + "/errores.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(ProgramMonthTest, EveryPrintingCommandRunsInOneProcessOneAfterTheOther) {
    const QString data = WriteDataFile("nomina.orv", {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)});
    const std::string file = data.toStdString();
    const std::string home = HomePath().toStdString();
    struct Case {
        std::vector<std::string> args;
        const char* made;  // what the command leaves, under the home folder
    } cases[] = {
        {{"cerrar-mes", file, "2026-11", "--sin-nuevo-mes"}, "nomina-meses/2026-11/SHA256SUMS"},
        {{"cerrar-mes", file, "2026-12"}, "nomina-meses/2026-12/recibos"},
        {{"resumen", file, home + "/resumen.pdf"}, "resumen.pdf"},
        {{"imprimir", file, "--recibos", home + "/recibos"}, "recibos"},
        {{"meses", file}, "salida.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 0) << c.args[0] << ' ' << c.args.back() << '\n' << Errors().toStdString();
        EXPECT_TRUE(QFileInfo::exists(HomePath() + "/" + QString::fromLatin1(c.made))) << c.made;
    }
    // Both months whole; the second one started the next month.
    QFile listed(HomePath() + "/salida.txt");
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    const QString months = QString::fromUtf8(listed.readAll());
    EXPECT_EQ(months.count(QStringLiteral("íntegro")), 2) << months.toStdString();
    for (const TEmpleado& e : ReadDataFile(data)) EXPECT_EQ(Widen(e.HorasComunes), 0.0L);
}

}  // namespace

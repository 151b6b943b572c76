// `empleados imprimir --recibos`: each slip is, page for page, what the
// window's "Imprimir Empleado" prints for that employee.
#include <gtest/gtest.h>
#include <QStandardPaths>
#include <sstream>
#include "cli/CommandLine.h"
#include "cliprint/Imprimir.h"
#include "operations/SlipNames.h"
#include "operations/Utf8Text.h"
#include "support/PdfText.h"
#include "support/ProgramFixture.h"

namespace {

class RecibosTest : public ProgramFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }
};

TEST_F(RecibosTest, EachSlipIsTheWindowsPrintOfThatEmployee) {
    std::vector<TEmpleado> records = {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)};
    records[1].Nombre.Store(
        "Mar\xED"
        "a Pe\xF1"
        "a");  // María Peña, in Windows-1252
    const QString data = WriteDataFile("datos.orv", records);
    const std::string folder = (HomePath() + "/recibos").toStdString();
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"imprimir", data.toStdString(), "--recibos", folder}, out, err, Imprimir), 0)
        << err.str();

    OpenDataFile(data);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QString name = QString::fromStdString(Utf8Text(records[i].Nombre));
        const QString windowPdf = HomePath() + QStringLiteral("/ventana%1.pdf").arg(i);
        dialogs.inputAnswers.push_back(name);
        dialogs.confirmAnswers.push_back(ModalResult::Yes);
        dialogs.printAnswers.push_back(windowPdf);
        application.Guard([this] { form->Button8Click(); });
        const std::string slip = folder + "/" + SlipFileName(std::int64_t(i + 1), 3, Utf8Text(records[i].Nombre));
        const QStringList expected = PdfTextPages(windowPdf);
        ASSERT_EQ(expected.size(), 1) << name.toStdString();
        EXPECT_EQ(PdfTextPages(QString::fromStdString(slip)), expected) << slip;
    }
    form->State.Archivo.Close();
}

}  // namespace

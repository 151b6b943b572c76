// `empleados imprimir --recibos`: each slip is, page for page, what the
// window's "Imprimir Empleado" prints for that employee.
#include <gtest/gtest.h>
#include <QDir>
#include <QStandardPaths>
#include <sstream>
#include "cli/CommandLine.h"
#include "cliprint/Imprimir.h"
#include "platform/Printer.h"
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

// The slips are printed several to a document and cut apart: each must still
// hold exactly its own sheet's pages, also when a large font spreads a sheet
// over several pages.
TEST_F(RecibosTest, EachSlipIsTheWindowsPrintOfThatEmployee) {
    struct Case {
        int points;         // 0: the default size
        bool severalPages;  // the sheet spreads over more than one page
    };
    for (const Case& size : {Case{0, false}, Case{40, true}}) {
        SCOPED_TRACE(size.points);
        std::vector<TEmpleado> records = {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)};
        records[1].Nombre.Store(
            "Mar\xED"
            "a Pe\xF1"
            "a");  // María Peña, in Windows-1252
        const QString data = WriteDataFile("datos" + std::to_string(size.points) + ".orv", records);
        const std::string folder = (HomePath() + QStringLiteral("/recibos%1").arg(size.points)).toStdString();
        std::vector<std::string> arguments = {"imprimir", data.toStdString(), "--recibos", folder};
        if (size.points > 0) arguments.insert(arguments.end(), {"--tamaño", std::to_string(size.points)});
        std::ostringstream out, err;
        ASSERT_EQ(RunCommandLine(arguments, out, err, Imprimir), 0) << err.str();

        OpenDataFile(data);
        if (size.points > 0) {
            FontChoice font = form->Printer->Font();
            font.Font.setPointSize(size.points);
            form->Printer->SetFont(font);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            const QString name = QString::fromStdString(Utf8Text(records[i].Nombre));
            const QString windowPdf = HomePath() + QStringLiteral("/ventana%1-%2.pdf").arg(size.points).arg(i);
            dialogs.inputAnswers.push_back(name);
            dialogs.confirmAnswers.push_back(ModalResult::Yes);
            dialogs.printAnswers.push_back(windowPdf);
            application.Guard([this] { form->Button8Click(); });
            const std::string slip = folder + "/" + SlipFileName(std::int64_t(i + 1), 3, Utf8Text(records[i].Nombre));
            const QStringList expected = PdfTextPages(windowPdf);
            ASSERT_EQ(expected.size() > 1, size.severalPages) << name.toStdString() << ": " << expected.size();
            EXPECT_EQ(PdfTextPages(QString::fromStdString(slip)), expected) << slip;
        }
        form->State.Archivo.Close();
    }
}

// More employees than one printed document holds before it is cut: the
// slips on both sides of each cut are their own employee's, in order.
TEST_F(RecibosTest, SlipsOfManyEmployeesEachHoldTheirOwnSheet) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 530; ++i) {
        TEmpleado employee = PayrollEmployee(i % 3);
        employee.Nombre.Store("Empleado " + std::to_string(i + 1));
        records.push_back(employee);
    }
    const QString data = WriteDataFile("muchos.orv", records);
    const std::string folder = (HomePath() + "/recibos").toStdString();
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"imprimir", data.toStdString(), "--recibos", folder}, out, err, Imprimir), 0)
        << err.str();
    for (const int record : {1, 255, 256, 257, 258, 512, 513, 529, 530}) {
        const std::string name = "Empleado " + std::to_string(record);
        const std::string slip = folder + "/" + SlipFileName(record, 530, name);
        const QStringList pages = PdfTextPages(QString::fromStdString(slip));
        ASSERT_EQ(pages.size(), 1) << slip;
        EXPECT_TRUE(pages[0].simplified().contains(QString::fromStdString("Nombre Completo : " + name + " ")))
            << slip << "\n"
            << pages[0].toStdString();
    }
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 530);
}

}  // namespace

// End to end: the print commands through the real QPrinter to a PDF file,
// read back with pdftotext.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include "platform/Printer.h"
#include "print/PaySheet.h"
#include "support/PdfText.h"
#include "support/ProgramFixture.h"

namespace {

class PrintToPdfTest : public ProgramFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }

    // The PDF's text, page by page, each page as its lines with runs of blanks
    // folded (pdftotext does not keep the exact spacing) and empty lines dropped.
    static std::vector<QStringList> PdfPages(const QString& pdf) {
        const QStringList pages = PdfTextPages(pdf);
        std::vector<QStringList> result;
        for (const auto& page : pages) result.push_back(Folded(page.split('\n')));
        return result;
    }

    static QStringList Folded(const QStringList& lines) {
        QStringList result;
        for (const auto& line : lines)
            if (!line.trimmed().isEmpty()) result << line.simplified();
        return result;
    }

    static QStringList Join(const std::vector<QStringList>& pages) {
        QStringList all;
        for (const auto& page : pages) all << page;
        return all;
    }

    // The document's lines, as the program writes them.
    QStringList Document(const std::function<void(ProgramState&, const LineWriter&)>& write) {
        form->State.Archivo.Close();  // the program keeps it open, and locked
        ProgramState state;
        state.Archivo.Bind(dataFile.toStdString());
        state.Archivo.Reopen();
        state.Archivo.Seek(lastFound);
        state.Archivo.ReadRecord(state.Empleado);
        state.Archivo.Seek(0);
        QStringList lines;
        write(state, [&](const QString& line) { lines << line; });
        state.Archivo.Close();
        return lines;
    }

    QString dataFile;
    std::int32_t lastFound = 0;
};

TEST_F(PrintToPdfTest, OneEmployeeSheetInTheDefaultFont) {
    TEmpleado e = PayrollEmployee(1);
    e.Nombre.Store(
        "Mar\xED"
        "a Pe\xF1"
        "a");  // María Peña, in Windows-1252
    dataFile = WriteDataFile("datos.orv", {PayrollEmployee(0), e});
    OpenDataFile(dataFile);
    const QString pdf = HomePath() + "/empleado.pdf";
    dialogs.inputAnswers.push_back(QStringLiteral("María Peña"));
    dialogs.confirmAnswers.push_back(ModalResult::Yes);
    dialogs.printAnswers.push_back(pdf);

    application.Guard([this] { form->Button8Click(); });

    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});
    lastFound = 1;
    const auto pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList expected = Folded(Document(WriteEmployeeSheet));
    EXPECT_EQ(pages[0], expected);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nombre Completo : María Peña")));
}

TEST_F(PrintToPdfTest, ListingOfThreeHundredEmployeesPagesByThePlacementRule) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 300; ++i) records.push_back(PayrollEmployee(i));
    dataFile = WriteDataFile("datos.orv", records);
    OpenDataFile(dataFile);
    dialogs.fontAnswers.push_back(FontChoice{QFont(QStringLiteral("Liberation Mono"), 10), QColor(Qt::black)});
    form->Button7Click();
    const QString pdf = HomePath() + "/listado.pdf";
    dialogs.messageBoxAnswers = {IDOK, IDOK};
    dialogs.printAnswers.push_back(pdf);

    application.Guard([this] { form->Button9Click(); });
    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});

    const QStringList document = Document([](ProgramState& s, const LineWriter& w) { WriteListing(s, w); });
    ASSERT_EQ(document.size(), 2 + 300 * 25 + 1);
    const auto pages = PdfPages(pdf);
    EXPECT_EQ(Join(pages), Folded(document));

    // Where the pages must end: text lines take the text height + 2, empty
    // lines the character height; a page ends after a line once y > H - 2h.
    QPrinter& printer = form->Printer->QtPrinter();
    const QFont font = form->Printer->DeviceFont(printer.logicalDpiY());
    const QFontMetrics metrics(font, &printer);
    std::vector<QString> firstLines{document[1]};
    int y = 0;
    for (qsizetype i = 0; i < document.size(); ++i) {
        ASSERT_LE(metrics.horizontalAdvance(document[i]), printer.width()) << "no line wraps in this font";
        const int h = document[i].isEmpty() ? 0 : metrics.height() + 2;
        y += document[i].isEmpty() ? metrics.ascent() + metrics.descent() : h;
        if (y > printer.height() - 2 * h) {
            y = 0;
            // The page's first line with text.
            for (qsizetype j = i + 1; j < document.size(); ++j)
                if (!document[j].isEmpty()) {
                    firstLines.push_back(document[j].simplified());
                    break;
                }
        }
    }
    firstLines[0] = firstLines[0].simplified();
    ASSERT_GT(firstLines.size(), 10u);
    ASSERT_EQ(pages.size(), firstLines.size());
    for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p].front(), firstLines[p]) << "page " << p + 1;
}

}  // namespace

// The printed totals: the amounts stand in a column whose right edge is the
// same for every row, in a proportional font, as a reader of the page sees.
#include <gtest/gtest.h>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include "operations/PayTotals.h"
#include "platform/Printer.h"
#include "print/TotalsPage.h"
#include "support/Employees.h"

namespace {

TEST(TotalsPage, TheAmountsRightEdgesLineUp) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    // Amounts of many widths, made of narrow and wide digits ("1" and "0"
    // differ in most proportional fonts).
    PayTotals totals;
    AddToPayTotals(totals, 1, PaidEmployee("Ana", 1, 1, 0, 0, 0));
    AddToPayTotals(totals, 2, PaidEmployee("Beto", 11111, 111, 1, 1, 1));
    AddToPayTotals(totals, 3, PaidEmployee("Carla", 100000, 100, 0, 0, 9000));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("resumen.pdf"));
    TPrinter printer;
    printer.QtPrinter().setOutputFormat(QPrinter::PdfFormat);
    printer.QtPrinter().setOutputFileName(pdf);
    PrintTotalsPage(printer, totals);

    // Each word with its box, as poppler reads the page.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    // The last word of each line, by the line's top.
    std::map<double, std::pair<QString, double>> lastOfLine;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        const double top = m.captured(2).toDouble(), right = m.captured(3).toDouble();
        auto& last = lastOfLine[top];
        if (right >= last.second) last = {m.captured(4), right};
    }
    std::vector<std::pair<QString, double>> amounts;
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]{2})?$"));
    for (const auto& [top, last] : lastOfLine)
        if (number.match(last.first).hasMatch()) amounts.push_back(last);
    const std::vector<PayTotalsRow> rows = PayTotalsRows(totals);
    ASSERT_EQ(amounts.size(), rows.size()) << html.toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(amounts[i].first.toStdString(), rows[i].value);
        EXPECT_NEAR(amounts[i].second, amounts[0].second, 0.5) << rows[i].value;
    }
}

}  // namespace

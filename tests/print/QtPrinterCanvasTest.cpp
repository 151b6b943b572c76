// The printer canvas on a real QPrinter writing a PDF file: how it measures
// text and where it breaks it, and that underline and strikeout reach paper.
#include <gtest/gtest.h>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "platform/QtPrinterCanvas.h"

namespace {

class QtPrinterCanvasTest : public ::testing::Test {
protected:
    QtPrinterCanvasTest() : printer(QPrinter::HighResolution) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }

    static QFont Font(int points, bool underline = false, bool strikeOut = false) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(points * 1200 / 72);
        font.setUnderline(underline);
        font.setStrikeOut(strikeOut);
        return font;
    }

    // The dark pixels of the first page, rendered in grey at 50 dots per inch.
    int DarkPixels() {
        QProcess process;
        process.start("pdftoppm", {"-gray", "-r", "50", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
        EXPECT_TRUE(process.waitForFinished(60000));
        const QImage page(dir.filePath("page-1.pgm"));
        EXPECT_FALSE(page.isNull());
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    }

    QTemporaryDir dir;
    QString pdf = dir.filePath("canvas.pdf");
    QPrinter printer;
};

TEST_F(QtPrinterCanvasTest, EachCharacterAdvancesByItsOwnWidthAndBreaksFallBetweenThem) {
    QtPrinterCanvas canvas(printer, Font(12), Qt::black);
    // "AV", "To" and "Wa" are kerned pairs in this face: the old program's
    // text output kerned nothing.
    const QString text = QStringLiteral("AVATAR To Wa \u00d1and\u00fa \u20ac");
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int width = canvas.TextWidth(text.left(i));
        ASSERT_EQ(width, sum) << "prefix of " << i;
        EXPECT_EQ(canvas.FittingLength(text, width), i) << "exactly the width of " << i << " characters";
        const int next = canvas.TextWidth(text.mid(i, 1));
        ASSERT_GT(next, 0);
        EXPECT_EQ(canvas.FittingLength(text, width + next - 1), i) << "one unit short of " << i + 1;
        sum += next;
    }
    EXPECT_EQ(canvas.TextWidth(text), sum);
    EXPECT_EQ(canvas.FittingLength(text, sum + 1000), text.size());
    EXPECT_EQ(canvas.FittingLength(text, 0), 0);
    canvas.EndDoc();
}

TEST_F(QtPrinterCanvasTest, UnderlineAndStrikeoutAreDrawnEvenUnderBlanks) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm not installed";
    struct Case {
        bool underline;
        bool strikeOut;
        bool marked;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "underline " << c.underline << ", strikeout " << c.strikeOut);
        {
            QtPrinterCanvas canvas(printer, Font(24, c.underline, c.strikeOut), Qt::black);
            canvas.TextOut(0, 0, QStringLiteral("                    "));
            canvas.EndDoc();
        }
        EXPECT_EQ(DarkPixels() > 0, c.marked);
    }
}

}  // namespace

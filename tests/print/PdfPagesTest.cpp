// Cutting a PDF of Qt's writer into documents of some of its pages: each cut
// reads, in a reader of its own (poppler), exactly as those pages did.
#include <gtest/gtest.h>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "print/PdfPages.h"
#include "support/PdfText.h"

namespace {

class PdfPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
        ASSERT_TRUE(dir_.isValid());
    }

    // A PDF of Qt's writer whose pages hold `texts`, one to a page.
    std::string QtPdf(const QStringList& texts) {
        const QString path = dir_.filePath(QStringLiteral("qt.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            painter.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
            for (qsizetype i = 0; i < texts.size(); ++i) {
                if (i > 0) writer.newPage();
                painter.drawText(300, 600, texts[i]);
            }
        }
        return Read(path);
    }
    static std::string Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }
    QString Written(const std::string& bytes, const QString& name) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    // What poppler says while reading the whole file: nothing, for a sound one.
    static QString Complaints(const QString& path) {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(pdfinfo.waitForFinished(-1));
        return QString::fromUtf8(pdfinfo.readAllStandardError()) +
               (pdfinfo.exitCode() == 0 ? QString() : QStringLiteral("exit %1").arg(pdfinfo.exitCode()));
    }

    QTemporaryDir dir_;
};

TEST_F(PdfPagesTest, EachCutHoldsItsPagesAndReadsCleanly) {
    const QStringList texts = {QStringLiteral("Primera Ana"), QStringLiteral("Segunda Bruno Muñoz"),
                               QStringLiteral("Tercera Carla (paréntesis) <ángulos>"), QStringLiteral("Cuarta Zoe")};
    const std::string whole = QtPdf(texts);
    const QStringList originals = PdfTextPages(Written(whole, QStringLiteral("whole.pdf")));
    ASSERT_EQ(originals.size(), texts.size());

    const PdfPages pages(whole);
    ASSERT_EQ(pages.Count(), 4u);
    struct Cut {
        std::size_t first, end;
    };
    for (const Cut cut : {Cut{0, 1}, Cut{1, 2}, Cut{3, 4}, Cut{1, 3}, Cut{0, 4}}) {
        SCOPED_TRACE(std::to_string(cut.first) + ".." + std::to_string(cut.end));
        const QString path = Written(pages.Document(cut.first, cut.end), QStringLiteral("cut.pdf"));
        EXPECT_EQ(Complaints(path), QString());
        EXPECT_EQ(PdfTextPages(path), originals.mid(qsizetype(cut.first), qsizetype(cut.end - cut.first)));
        // A cut is itself a PDF of the same layout: it can be cut again.
        const std::string again = Read(path);
        EXPECT_EQ(PdfPages(again).Count(), cut.end - cut.first);
    }
    EXPECT_THROW(pages.Document(2, 2), PdfNotUnderstood);
    EXPECT_THROW(pages.Document(3, 5), PdfNotUnderstood);
}

// What is not laid out as Qt writes it is refused, never misread.
TEST_F(PdfPagesTest, AFileNotLaidOutAsExpectedIsRefused) {
    const std::string good = QtPdf({QStringLiteral("Una"), QStringLiteral("Dos")});
    const std::size_t table = good.rfind("\nxref") + 1;
    const std::size_t pageTree = good.find("/Type /Pages");
    ASSERT_NE(pageTree, std::string::npos);
    auto replaced = [&good](std::size_t at, std::size_t length, const std::string& with) {
        std::string bad = good;
        bad.replace(at, length, with);
        return bad;
    };
    const struct {
        const char* what;
        std::string pdf;
    } cases[] = {
        {"empty", ""},
        {"not a PDF", "hola, esto no es un PDF\n"},
        {"cut before its table", good.substr(0, table)},
        {"cut inside its table", good.substr(0, table + 40)},
        {"startxref off the table", replaced(good.rfind("startxref") + 10, 1, "9")},
        {"a table entry off its object", replaced(table + good.substr(table).find(" 00000 n") - 3, 1, "7")},
        {"a page tree that is a page", replaced(pageTree, 12, "/Type /Page ")},
        {"an unclosed string", replaced(good.find("/Title ()"), 9, "/Title ((")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(
            {
                const PdfPages pages(c.pdf);
                for (std::size_t i = 0; i < pages.Count(); ++i) (void)pages.Document(i, i + 1);
            },
            PdfNotUnderstood);
    }
}

// Damage anywhere (a cut short file, a byte changed) gives a refusal or a
// document, never a read outside the file: the sanitizers watch this loop.
TEST_F(PdfPagesTest, DamageAnywhereIsRefusedOrReadWithinTheFile) {
    const std::string good = QtPdf({QStringLiteral("Una"), QStringLiteral("Dos")});
    auto tryAll = [](const std::string& pdf) {
        try {
            const PdfPages pages(pdf);
            for (std::size_t i = 0; i < pages.Count(); ++i) (void)pages.Document(i, i + 1);
        } catch (const PdfNotUnderstood&) {}
    };
    std::size_t refused = 0, tried = 0;
    for (std::size_t length = 0; length < good.rfind("%%EOF"); length += 97, ++tried) {
        const std::string cut = good.substr(0, length);
        try {
            (void)PdfPages(cut);
        } catch (const PdfNotUnderstood&) {
            ++refused;
        }
        tryAll(cut);
    }
    // Every prefix lacks the end of the file: none of them is read.
    EXPECT_EQ(refused, tried);
    const std::size_t table = good.rfind("\nxref") + 1;
    for (std::size_t at = 0; at < good.size(); at += (at < table ? 13 : 1))
        for (const char byte : {'0', '9', ' ', '/', '(', ')', '<', '>', '[', ']', 'R', '\n'}) {
            std::string bad = good;
            bad[at] = byte;
            tryAll(bad);
        }
}

}  // namespace

/*
 * Runs pdftotext as a child process with its output sent to standard output, then splits the text
 * at the form feed that ends each page, which leaves an empty last piece.
 */
#include "support/PdfText.h"
#include <gtest/gtest.h>
#include <QProcess>

QStringList PdfTextPages(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

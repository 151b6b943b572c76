#include "print/TotalsPage.h"

void WriteTotalsPage(const PayTotals& totals, const LineWriter& writeLine) {
    const QString indent(20, QLatin1Char(' '));
    writeLine(QString());
    writeLine(QStringLiteral("                                    RESUMEN  DE  SUELDOS"));
    writeLine(QString());
    for (const std::string& line : PayTotalsTable(totals))
        writeLine(line.empty() ? QString() : indent + QString::fromUtf8(line.data(), qsizetype(line.size())));
    writeLine(QString());
    writeLine(FooterLine);
}

/*
 * Prints the payroll totals as a single job, sending the heading, a table of captions and values,
 * the notes and the shared footer through one text output in reading order.
 */
#include "print/TotalsPage.h"

#include "platform/Printer.h"
#include "platform/PrinterTextOutput.h"

void PrintTotalsPage(TPrinter& printer, const PayTotals& totals) {
    TPrinterTextOutput output(printer.BeginDoc());
    output.WriteLine(QString());
    output.WriteLine(QStringLiteral("                                    RESUMEN  DE  SUELDOS"));
    output.WriteLine(QString());
    std::vector<std::pair<QString, QString>> rows;
    for (const PayTotalsRow& row : PayTotalsRows(totals))
        rows.emplace_back(QString::fromStdString(row.caption), QString::fromStdString(row.value));
    const QString indent(20, QLatin1Char(' '));
    output.WriteTable(rows, indent);
    const std::vector<std::string> notes = PayTotalsNotes(totals);
    // This blank line sets the notes apart from the table, so it is left out when there are none.
    if (!notes.empty()) output.WriteLine(QString());
    for (const std::string& note : notes) output.WriteLine(indent + QString::fromStdString(note));
    output.WriteLine(QString());
    output.WriteLine(FooterLine);
    output.Close();
}

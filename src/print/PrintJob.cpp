/*
 * Runs a document's writer inside a print job of its own, passing each line straight to the
 * printer's text output.
 */
#include "print/PrintJob.h"
#include "platform/Printer.h"
#include "platform/PrinterTextOutput.h"

void PrintDocument(TPrinter& printer, const std::function<void(const LineWriter&)>& document) {
    TPrinterTextOutput output(printer.BeginDoc());
    document([&output](const QString& line) { output.WriteLine(line); });
    output.Close();
}

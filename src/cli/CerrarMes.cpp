/*
 * Closes a month from the command line and makes the documents kept with it. CerrarMes checks that
 * it can run, calls CloseMonthWithDocuments and reports the outcome; that function hands
 * CloseMonth a callback which fills the month's folder. The callback prints the listing, the
 * totals' page and the slips, then computes the totals and writes them as CSV. An exception from
 * any of these steps leaves the callback and ends up as a reported failure in CerrarMes.
 */
#include "cli/CerrarMes.h"

#include <ostream>
#include <sstream>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "sheets/csv/CsvDialect.h"
#include "cli/OutputFile.h"
#include "cli/Resumen.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/RecordFile.h"
#include "operations/MonthClosing.h"
#include "operations/PayTotals.h"

namespace {

// One of the month's documents through `imprimir`; its own messages go to
// `err`, and a failure stops the closing. `what` is the document's name in
// the month's folder: the temporary folder it is written in says nothing.
void PrintInto(const PrintingCommand& imprimir, const std::string& keptCopy, const PrintOptions& options,
               const std::string& what, std::ostream& err) {
    if (imprimir(keptCopy, options, err) != ExitOk) throw Exception("no se pudo escribir " + what);
}

}  // namespace

MonthClosing CloseMonthWithDocuments(const std::string& dataFile, const std::string& month, bool startNextMonth,
                                     const PrintingCommand& imprimir, std::ostream& err) {
    // All documents are made from keptCopy, not from dataFile, so they describe the same records
    // as the copy they are kept with.
    return CloseMonth(dataFile, month, startNextMonth, [&](const std::string& keptCopy, const std::string& folder) {
        PrintOptions listing;
        listing.pdf = folder + "/planilla.pdf";
        PrintInto(imprimir, keptCopy, listing, "planilla.pdf", err);
        PrintOptions totalsPage;
        totalsPage.document = PrintedDocument::Totals;
        totalsPage.pdf = folder + "/resumen.pdf";
        PrintInto(imprimir, keptCopy, totalsPage, "resumen.pdf", err);
        // The totals' warnings belong to the month's files, not to this run.
        std::ostringstream quiet;
        PrintOptions slips;
        slips.document = PrintedDocument::Slips;
        slips.folder = folder + "/recibos";
        PrintInto(imprimir, keptCopy, slips, "recibos/", quiet);
        // The totals for the CSV are computed here by reading the copy again, because the printing
        // command returns only a status.
        TRecordFile copy;
        copy.Bind(keptCopy);
        copy.ReopenForReading();
        const PayTotals totals = ComputePayTotals(copy);
        copy.Close();
        WritePayTotalsFile(folder + "/resumen.csv", keptCopy, SheetFormat::Csv, LocaleDialect(), totals);
    });
}

int CerrarMes(const std::string& dataFile, const std::string& month, bool startNextMonth, std::ostream& out,
              std::ostream& err, const PrintingCommand& imprimir) {
    // With standard error on the data file itself, even a message would damage it, so the status
    // is the only answer.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    // Checked before the closing starts, so a program that cannot print changes nothing.
    if (!imprimir) {
        err << "empleados: cerrar-mes no está disponible en este programa (imprime la planilla)\n";
        return ExitFailed;
    }

    CommandFailures failures(dataFile);
    MonthClosing closing;
    try {
        closing = CloseMonthWithDocuments(dataFile, month, startNextMonth, imprimir, err);
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    // kept is false when the month had been stored earlier and this run only had to start the next
    // one.
    if (closing.kept)
        out << TerminalText("Mes " + month + " cerrado en " + closing.folder) << '\n';
    else
        out << TerminalText("El mes " + month + " ya estaba cerrado en " + closing.folder +
                            "; faltaba empezar el mes siguiente")
            << '\n';
    if (closing.reset)
        out << TerminalText("Horas Comunes, Horas Extras y Adelantos Pedidos en 0 para los " +
                            std::to_string(closing.employees) + " empleados")
            << '\n';
    return ExitOk;
}

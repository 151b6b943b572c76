// `empleados resumen`: the totals of the payroll, to the cent of the
// printed sheets.
#include "cli/Resumen.h"

#include <memory>
#include <ostream>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/RecordFile.h"

// The sheet writes to the descriptor of the output, so the output is built first and outlives the
// sheet writer.
void WritePayTotalsFile(const std::string& path, const std::string& dataFile, SheetFormat format,
                        const CsvDialect& dialect, const PayTotals& totals) {
    OutputFile output(path, dataFile);
    const std::unique_ptr<SheetWriter> sheet = OpenSheetWriter(format, output.fd(), dialect);
    sheet->Text("Resumen de sueldos");
    sheet->Text("Total");
    sheet->EndRow();
    for (const PayTotalsRow& row : PayTotalsRows(totals)) {
        sheet->Text(row.caption);
        if (row.money) {
            sheet->ExactMoney(row.value);
        } else {
            // A row that is no money is the count of employees: it is taken from the totals, not
            // from row.value, and narrowed to Real48, the type Number takes.
            Real48 count;
            Narrow(static_cast<Extended>(totals.employees), count);
            sheet->Number(count);
        }
        sheet->EndRow();
    }
    const std::vector<std::string> notes = PayTotalsNotes(totals);
    // An empty row parts the notes from the totals; without notes there is none.
    if (!notes.empty()) sheet->EndRow();
    for (const std::string& note : notes) {
        sheet->Text(note);
        sheet->EndRow();
    }
    // Finish comes before Commit: an exception from it or from any step above leaves with nothing
    // committed.
    sheet->Finish();
    output.Commit();
}

int Resumen(const std::string& dataFile, const std::optional<std::string>& output, SheetFormat format,
            const CsvDialect& dialect, std::ostream& out, std::ostream& err) {
    // With the error stream on the data file, even a message would be written into it, so the exit
    // code alone tells of the failure.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    // Checked just when the table goes to standard output; with an output path nothing is written
    // there.
    if (!output && IsDataFile(1, dataFile))
        return ReportFailure(err, "(salida estándar)",
                             Exception("es el mismo archivo de empleados que se lee; no se escribe encima"));
    CommandFailures failures(dataFile);
    PayTotals totals;
    try {
        TRecordFile archivo;
        archivo.Bind(dataFile);
        archivo.ReopenForReading();
        totals = ComputePayTotals(archivo);
        archivo.Close();
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    if (!output) {
        out << "Resumen de sueldos de " << TerminalText(dataFile) << '\n';
        for (const std::string& line : PayTotalsTable(totals)) out << TerminalText(line) << '\n';
        return ExitOk;
    }
    try {
        failures.WorkingOn(*output);
        WritePayTotalsFile(*output, dataFile, format, dialect, totals);
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    // Reached once the sheet is committed: a failed write returns above without these notices.
    for (const std::string& note : PayTotalsNotes(totals)) err << "empleados: aviso: " << TerminalText(note) << '\n';
    return ExitOk;
}

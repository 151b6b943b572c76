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

int CerrarMesUsage(std::ostream& err, const std::string& why) {
    err << "empleados: " << why << '\n' << "Uso: empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]\n";
    return ExitUsage;
}

// One of the month's documents through `imprimir`; its own messages go to
// `err`, and a failure stops the closing.
void PrintInto(const PrintingCommand& imprimir, const std::string& keptCopy, const PrintOptions& options,
               const std::string& what, std::ostream& err) {
    if (imprimir(keptCopy, options, err) != ExitOk) throw Exception("no se pudo escribir " + what);
}

}  // namespace

int RunCerrarMes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PrintingCommand& imprimir) {
    std::vector<std::string> plain;
    bool keepHours = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--sin-nuevo-mes") {
            if (keepHours) return CerrarMesUsage(err, "la opción «--sin-nuevo-mes» está repetida");
            keepHours = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return CerrarMesUsage(err, "opción desconocida «" + args[i] + "»");
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() < 2) return CerrarMesUsage(err, "faltan argumentos");
    if (plain.size() > 2) return CerrarMesUsage(err, "sobra el argumento «" + plain[2] + "»");
    const std::string& dataFile = plain[0];
    const std::string& month = plain[1];
    if (!IsMonthName(month)) return CerrarMesUsage(err, "«" + month + "» no es un mes: AAAA-MM, como 2026-12");
    if (IsDataFile(2, dataFile)) return ExitFailed;
    if (!imprimir) {
        err << "empleados: cerrar-mes no está disponible en este programa (imprime la planilla)\n";
        return ExitFailed;
    }

    CommandFailures failures(dataFile);
    MonthClosing closing;
    try {
        closing = CloseMonth(dataFile, month, !keepHours, [&](const std::string& keptCopy, const std::string& folder) {
            PrintOptions listing;
            listing.pdf = folder + "/planilla.pdf";
            PrintInto(imprimir, keptCopy, listing, listing.pdf, err);
            PrintOptions totalsPage;
            totalsPage.document = PrintedDocument::Totals;
            totalsPage.pdf = folder + "/resumen.pdf";
            PrintInto(imprimir, keptCopy, totalsPage, totalsPage.pdf, err);
            // The totals' warnings belong to the month's files, not to this run.
            std::ostringstream quiet;
            PrintOptions slips;
            slips.document = PrintedDocument::Slips;
            slips.folder = folder + "/recibos";
            PrintInto(imprimir, keptCopy, slips, slips.folder, quiet);
            TRecordFile copy;
            copy.Bind(keptCopy);
            copy.ReopenForReading();
            const PayTotals totals = ComputePayTotals(copy);
            copy.Close();
            WritePayTotalsFile(folder + "/resumen.csv", keptCopy, SheetFormat::Csv, LocaleDialect(), totals);
        });
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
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

// `empleados resumen`: the totals of the payroll, to the cent of the
// printed sheets.
#include "cli/Resumen.h"

#include <memory>
#include <optional>
#include <ostream>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/RecordFile.h"

namespace {

int ResumenUsage(std::ostream& err, const std::string& why) {
    err << "empleados: " << why << '\n'
        << "Uso: empleados resumen DATOS.orv [SALIDA.csv | SALIDA.xlsx | SALIDA.ods | SALIDA.pdf]\n"
           "                       [--separador S] [--decimal D]\n";
    return ExitUsage;
}

bool EndsWithPdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".pdf";
}

}  // namespace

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
            Real48 count;
            Narrow(static_cast<Extended>(totals.employees), count);
            sheet->Number(count);
        }
        sheet->EndRow();
    }
    const std::vector<std::string> notes = PayTotalsNotes(totals);
    if (!notes.empty()) sheet->EndRow();
    for (const std::string& note : notes) {
        sheet->Text(note);
        sheet->EndRow();
    }
    sheet->Finish();
    output.Commit();
}

int RunResumen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const PrintingCommand& imprimir) {
    std::vector<std::string> files;
    std::optional<char> separator, decimal;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        std::optional<std::string> value;
        if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (arg != "--separador" && arg != "--decimal") return ResumenUsage(err, "opción desconocida «" + arg + "»");
        if (!value) {
            if (i + 1 >= args.size()) return ResumenUsage(err, "a la opción «" + arg + "» le falta su valor");
            value = args[++i];
        }
        std::optional<char>& seen = arg == "--separador" ? separator : decimal;
        if (seen) return ResumenUsage(err, "la opción «" + arg + "» está repetida");
        seen = arg == "--separador" ? SeparatorNamed(*value) : DecimalNamed(*value);
        if (!seen)
            return ResumenUsage(
                err, "«" + *value + "» no es " +
                         (arg == "--separador" ? "un separador: «,», «;» o «tab»" : "una marca decimal: «.» o «,»"));
    }
    if (files.empty()) return ResumenUsage(err, "falta el archivo de empleados");
    if (files.size() > 2) return ResumenUsage(err, "sobra el argumento «" + files[2] + "»");
    const std::string& dataFile = files[0];
    const std::optional<std::string> output =
        files.size() > 1 && files[1] != "-" ? std::optional<std::string>(files[1]) : std::nullopt;
    const bool pdf = output && EndsWithPdf(*output);
    const SheetFormat format = output ? SheetFormatOfPath(*output) : SheetFormat::Csv;
    if ((separator || decimal) && (!output || pdf || format != SheetFormat::Csv))
        return ResumenUsage(err, "--separador y --decimal son del formato CSV");
    // exportar's rules.
    const std::optional<CsvDialect> chosen = ChosenDialect(separator, decimal);
    if (!chosen) return ResumenUsage(err, "con «,» entre celdas la marca decimal no puede ser también «,»");
    const CsvDialect dialect = *chosen;

    if (pdf) {
        if (!imprimir) {
            err << "empleados: el resumen en PDF no está disponible en este programa\n";
            return ExitFailed;
        }
        PrintOptions options;
        options.pdf = *output;
        options.document = PrintedDocument::Totals;
        return imprimir(dataFile, options, err);
    }

    if (IsDataFile(2, dataFile)) return ExitFailed;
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
    for (const std::string& note : PayTotalsNotes(totals)) err << "empleados: aviso: " << TerminalText(note) << '\n';
    return ExitOk;
}

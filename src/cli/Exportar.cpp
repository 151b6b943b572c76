// `empleados exportar`: the data file as a spreadsheet (CSV, .xlsx or .ods),
// one row per record in file order, read and written a buffer at a time
// (for CSV, memory stays flat however large the file).
#include <cerrno>
#include <memory>
#include <ostream>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "sheets/EmployeeColumns.h"
#include "cli/OutputFile.h"
#include "sheets/SheetFormat.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"
#include "data/TEmpleado.h"

int Exportar(const std::string& dataFile, const std::optional<std::string>& csvFile, std::ostream& err,
             const ExportOptions& options) {
    // Messages never go into the data file (`2>> DATOS.orv`): nothing is done.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    // Standard output that is the data file itself (`>> DATOS.orv`) would
    // get the spreadsheet appended to the records.
    if (!csvFile && IsDataFile(1, dataFile))
        return ReportFailure(err, "(salida estándar)",
                             Exception("es el mismo archivo de empleados que se lee; no se escribe encima"));
    CommandFailures failures(dataFile);
    TRecordFile archivo;
    TEmpleado empleado;
    try {
        archivo.Bind(dataFile);
        archivo.ReopenForReading();
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }

    // A spreadsheet that fails part-way never takes the place of an earlier one.
    const std::string outputName = csvFile ? *csvFile : std::string("(salida estándar)");
    std::unique_ptr<OutputFile> output;
    try {
        failures.WorkingOn(outputName);
        if (csvFile) output = std::make_unique<OutputFile>(*csvFile, dataFile);
        const SheetFormat format = options.format.value_or(SheetFormat::Csv);
        const std::unique_ptr<SheetWriter> sheet = OpenSheetWriter(format, output ? output->fd() : 1, options.dialect);
        EmployeeRowWriter rows(*sheet);
        rows.Header();
        for (std::int64_t i = 0;; ++i) {
            failures.WorkingOn(dataFile);
            if (archivo.AtEnd()) break;
            archivo.Seek(i);
            archivo.ReadRecord(empleado);
            failures.WorkingOn(outputName);
            if (!rows.Row(empleado))
                err << "empleados: aviso: registro " << i + 1 << " (línea " << i + 2 << "): "
                    << "el sueldo no se pudo calcular (Floating point overflow); sus celdas quedan vacías\n";
        }
        failures.WorkingOn(outputName);
        sheet->Finish();
        // A command that fails replaces nothing: the data file's close is
        // the last step before the spreadsheet takes its name.
        failures.WorkingOn(dataFile);
        archivo.Close();
        failures.WorkingOn(outputName);
        if (output) output->Commit();
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    return ExitOk;
}

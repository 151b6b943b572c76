// `empleados exportar`: the data file as a spreadsheet (CSV, .xlsx or .ods),
// one row per record in file order, read and written a buffer at a time
// (for CSV, memory stays flat however large the file).
#include <cerrno>
#include <ostream>
#include "cli/Commands.h"
#include "cli/EmployeeCsv.h"
#include "cli/OutputFile.h"
#include "data/Errors.h"
#include "data/FileSystem.h"

int Exportar(const std::string& dataFile, const std::optional<std::string>& csvFile, std::ostream& err,
             const ExportOptions& options) {
    ProgramState state;
    try {
        state.Archivo.Bind(dataFile);
        state.Archivo.Reopen();
    } catch (const std::exception& e) {
        return ReportFailure(err, dataFile, e);
    }

    FileSystem& fs = CurrentFileSystem();
    int fd = 1;  // standard output
    if (csvFile) {
        try {
            fd = OpenOutputFile(*csvFile, dataFile);
        } catch (const std::exception& e) {
            return ReportFailure(err, *csvFile, e);
        }
    }
    const std::string outputName = csvFile ? *csvFile : std::string("(salida estándar)");
    // A half-written spreadsheet must not pass for the whole file.
    auto giveUp = [&](const std::string& file, const std::exception& e) {
        if (csvFile) {
            fs.Close(fd);
            fs.Unlink(csvFile->c_str());
        }
        return ReportFailure(err, file, e);
    };

    std::string failing = outputName;
    try {
        const std::unique_ptr<SheetWriter> sheet = OpenSheetWriter(options.format.value_or(SheetFormat::Csv), fd,
                                                                   csvFile.value_or(std::string()), options.dialect);
        EmployeeRowWriter rows(*sheet);
        rows.Header();
        for (std::int32_t i = 0;; ++i) {
            failing = dataFile;
            if (state.Archivo.AtEnd()) break;
            state.Archivo.Seek(i);
            state.Archivo.ReadRecord(state.Empleado);
            failing = outputName;
            if (!rows.Row(state))
                err << "empleados: aviso: registro " << i + 1 << " (línea " << i + 2 << "): "
                    << "el sueldo no se pudo calcular (Floating point overflow); sus celdas quedan vacías\n";
        }
        failing = outputName;
        sheet->Finish();
    } catch (const std::exception& e) {
        return giveUp(failing, e);
    }
    if (csvFile && fs.Close(fd) != 0) {
        const int error = errno;
        fs.Unlink(csvFile->c_str());
        return ReportFailure(err, *csvFile, EInOutError(InOutCodeFor(error)));
    }
    try {
        state.Archivo.Close();
    } catch (const std::exception& e) {
        return ReportFailure(err, dataFile, e);
    }
    return ExitOk;
}

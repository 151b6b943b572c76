// `empleados importar`: every row of the spreadsheet is checked first; only a
// spreadsheet without a single problem is added, at the end of the data file.
// The file is read twice (check, then add) instead of being held in memory.
#include <fcntl.h>
#include <cerrno>
#include <ostream>
#include <vector>
#include "cli/Commands.h"
#include "cli/EmployeeCsv.h"
#include "operations/EmployeeChanges.h"
#include "operations/FailedFile.h"
#include "cli/OutputFile.h"
#include "data/Errors.h"
#include "data/FileSystem.h"

namespace {

// A failure of the spreadsheet itself, told apart from the data file's.
class InputFailure : public Exception {
public:
    explicit InputFailure(const std::string& message) : Exception(message) {}
};

// The spreadsheet, open for reading through the file-system seam.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        fd_ = CurrentFileSystem().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd_ < 0) throw EInOutError(InOutCodeForPath(errno, path));
    }
    ~InputFile() { CurrentFileSystem().Close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reports each problem as FILE:LINE:COLUMN: reason; returns how many.
// `rows` becomes the count of data rows.
long CheckInput(const std::string& csvFile, std::size_t& columns, long& rows, std::ostream& err) {
    InputFile input(csvFile);
    CsvReader reader(input.fd());
    long problems = 0;
    auto report = [&](long line, int column, const std::string& reason) {
        err << csvFile << ':' << line << ':' << column << ": " << reason << '\n';
        ++problems;
    };
    bool header = true;
    std::vector<CellProblem> found;
    TEmpleado record;
    for (;;) {
        const CsvReader::Result result = reader.Next();
        if (result == CsvReader::Result::End) break;
        if (result == CsvReader::Result::Malformed) {
            report(reader.ProblemPlace().line, reader.ProblemPlace().column, reader.Problem());
            header = false;
            continue;
        }
        found.clear();
        if (header) {
            CheckHeader(reader, found, columns);
            header = false;
        } else {
            record = TEmpleado();
            RecordFromRow(reader, columns, record, found);
            ++rows;
        }
        for (const CellProblem& p : found) {
            const auto cell = static_cast<std::size_t>(p.column - 1);
            report(cell < reader.CellCount() ? reader.CellLine(cell) : reader.RowLine(), p.column, p.reason);
        }
    }
    if (header) report(1, 1, "falta la cabecera: el archivo está vacío");
    return problems;
}

}  // namespace

int Importar(const std::string& dataFile, const std::string& csvFile, std::ostream& err) {
    // Messages never go into the data file (`2>> DATOS.orv`): nothing is done.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    const FailedFileWitness witness;
    // The data file is locked first, as the window does, and stays so until
    // the end: nobody changes it between the check and the append.
    TRecordFile data;
    try {
        data.Bind(dataFile);
        data.Reopen();
    } catch (const std::exception& e) {
        return ReportFailure(err, witness.FileOf(e, dataFile), e);
    }

    std::size_t columns = FieldColumns;
    long problems = 0;
    long rows = 0;
    try {
        problems = CheckInput(csvFile, columns, rows, err);
    } catch (const std::exception& e) {
        return ReportFailure(err, csvFile, e);
    }
    if (problems > 0) {
        err << "empleados: " << csvFile << ": " << problems << (problems == 1 ? " problema" : " problemas")
            << "; no se agregó ningún empleado a " << dataFile << '\n';
        return ExitFailed;
    }

    try {
        std::optional<InputFile> input;
        std::optional<CsvReader> reader;
        try {
            input.emplace(csvFile);
            reader.emplace(input->fd());
            reader->Next();  // the header, checked above
        } catch (const EInOutError& e) {
            throw InputFailure(e.what());
        }
        // The second reading must give exactly the rows the first checked (a
        // file changed in between, or a pipe that cannot be read twice, does not).
        const InputFailure changed(
            "no se leyó igual las dos veces (¿cambió mientras se importaba?); "
            "no se agregó ningún empleado");
        std::vector<CellProblem> found;
        long given = 0;
        const auto next = [&](TEmpleado& record) {
            CsvReader::Result result;
            try {
                result = reader->Next();
            } catch (const EInOutError& e) {
                throw InputFailure(e.what());
            }
            if (result == CsvReader::Result::End) {
                if (given != rows) throw changed;
                return false;
            }
            found.clear();
            if (result == CsvReader::Result::Row) RecordFromRow(*reader, columns, record, found);
            if (result == CsvReader::Result::Malformed || !found.empty() || ++given > rows) throw changed;
            return true;
        };
        AppendImportedRows(data, rows, next);
    } catch (const InputFailure& e) {
        return ReportFailure(err, csvFile, e);
    } catch (const EChangeFailed& e) {
        ReportFailure(err, e.Path.empty() ? dataFile : e.Path, e);
        if (e.Stored) err << "empleados: aviso: " << dataFile << ": los empleados quedaron agregados igualmente\n";
        return ExitFailed;
    } catch (const EInOutError& e) {
        return ReportFailure(err, e.Path.empty() ? witness.FileOf(e, dataFile) : e.Path, e);
    } catch (const std::exception& e) {
        return ReportFailure(err, witness.FileOf(e, dataFile), e);
    }
    return ExitOk;
}

// `empleados importar`: every row of the file is checked first; only a file
// without a single problem is added, at the end of the data file. The file
// is read once: each good row's record goes, as it is checked, to a scratch
// file without a name (the spill), from which the append reads them back.
#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>
#include "cli/CommandFailures.h"
#include "cli/CreatedFileGuard.h"
#include "cli/Commands.h"
#include "sheets/EmployeeColumns.h"
#include "operations/EmployeeChanges.h"
#include "cli/OutputFile.h"
#include "cli/ProblemList.h"
#include "cli/RecordSpill.h"
#include "cli/TerminalText.h"
#include "sheets/Utf8.h"
#include "data/ByteBuffer.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"

namespace {

// What the check learnt of the file.
struct InputPlan {
    SheetFormat format = SheetFormat::Csv;
    CellReading reading;
    std::size_t columns = FieldColumns;
};

// The number cells whose decimal mark was met before the file's mark was
// known, by mark ('.' and ',') and kind (Decimal, MaybeThousands): those
// whose mark turns out not to be the file's are problems.
struct UndecidedMarks {
    ProblemList lists[2][2];
    char firstDecimal = 0;  // the mark of the first cell that can only be decimal

    static int MarkIndex(char mark) { return mark == ',' ? 1 : 0; }

    // Cells come in the file's order: once a list is full, the rest are counted.
    void Add(long order, const MarkedCell& cell, const InputRows& row) {
        if (cell.reading.kind == MarkKind::Decimal && !firstDecimal) firstDecimal = cell.reading.mark;
        ProblemList& list = lists[MarkIndex(cell.reading.mark)][cell.reading.kind == MarkKind::Decimal ? 0 : 1];
        if (list.Full()) {
            list.AddLater();
            return;
        }
        // Refused only when the file's mark is the other one: the reason for that case.
        std::string normalized;
        std::string why;
        ReadDecimalMark(cell.text, cell.reading, cell.reading.mark == ',' ? '.' : ',', normalized, why);
        const auto column = static_cast<std::size_t>(cell.column - 1);
        list.Add(order, column, row.Place(column), CaptionQuoted(column) + " " + why);
    }

    // The problems once the file's mark is `decimal`.
    void Settle(char decimal, ProblemList& problems) const {
        const int other = 1 - MarkIndex(decimal);
        for (const ProblemList& list : lists[other]) problems.Merge(list);
    }
};

// Checks every row; the problems go to `problems`, and the records of the
// rows, while none has a problem, to `spill`.
void CheckInput(const std::string& file, const ImportOptions& options, InputPlan& plan, ProblemList& problems,
                RecordSpill& spill, std::ostream& err) {
    const std::unique_ptr<InputRows> rows = OpenInputRows(plan.format, file);
    // Whether the file's decimal mark is to be told by its cells (a CSV
    // file's number cells are texts): known once its first row is read.
    bool markFromCells = false;
    plan.reading.decimal = options.decimal.value_or(0);
    UndecidedMarks undecided;
    bool header = true;
    std::vector<CellProblem> found;
    std::vector<MarkedCell> marked;
    TEmpleado record;
    for (long order = 0;; ++order) {
        const InputRows::Result result = rows->Next();
        if (order == 0) markFromCells = rows->UsualDecimalMark() != 0 && !options.decimal;
        if (const std::string unreadable = rows->Unreadable(); !unreadable.empty()) {
            problems.Add(0, 0, rows->FirstPlace(), unreadable);
            return;
        }
        if (result == InputRows::Result::End) break;
        if (result == InputRows::Result::Malformed) {
            problems.Add(order, 0, rows->ProblemPlace(), rows->Problem());
            header = false;
            continue;
        }
        found.clear();
        marked.clear();
        if (header) {
            if (rows->CellsInWindows1252()) {
                plan.reading.encoding = TextEncoding::Windows1252;
                err << TerminalText("empleados: aviso: " + file +
                                    " no está en UTF-8: se lee como Windows-1252, la codificación de las "
                                    "planillas de Windows")
                    << '\n';
            }
            CheckHeader(*rows, plan.reading.encoding, found, plan.columns);
            header = false;
        } else {
            if (IsEmptyRow(*rows)) continue;
            record = TEmpleado();
            // While the file's decimal mark is not known, a cell whose
            // reading depends on it is read with its own mark as the decimal
            // one (RecordFromRow), which is just what it reads as once the
            // file's mark turns out to be that one: ReadDecimalMark takes a
            // cell with a single mark that is the file's, decimal or
            // maybe-thousands, and turns that mark into a point. If the
            // file's mark is the other one, the cell is a problem (Settle),
            // the file is refused and the spill is never read. So a kept
            // record is the one the file gives whenever the file is added.
            RecordFromRow(*rows, plan.columns, plan.reading, record, found, markFromCells ? &marked : nullptr);
            if (found.empty() && problems.Count() == 0) spill.Add(record);
        }
        for (const CellProblem& p : found) {
            const auto cell = static_cast<std::size_t>(p.column - 1);
            problems.Add(order, cell, rows->Place(cell), p.reason);
        }
        for (const MarkedCell& m : marked) undecided.Add(order, m, *rows);
    }
    if (header) problems.Add(0, 0, rows->FirstPlace(), "falta la cabecera: el archivo está vacío");
    if (markFromCells) {
        // The file's decimal mark: the one its cells show beyond doubt, or
        // else the one that goes with its separator.
        plan.reading.decimal = undecided.firstDecimal ? undecided.firstDecimal : rows->UsualDecimalMark();
        undecided.Settle(plan.reading.decimal, problems);
    }
}

// Creates the data file, empty, as "Nuevo" does: on the disk, with its name
// in its folder, when it returns; then opens it.
void CreateDataFile(TRecordFile& data, const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    const int fd = fs.Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError(InOutCodeForPath(errno, path));
    fs.Close(fd);
    data.Reopen();
    data.Sync();
    data.SyncFolder();
}

}  // namespace

int Importar(const std::string& dataFile, const std::string& inputFile, std::ostream& err,
             const ImportOptions& options) {
    // Messages never go into the data file (`2>> DATOS.orv`): nothing is done.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    CommandFailures failures(dataFile);
    // The data file is locked first, as the window does, and stays so until
    // the end: nobody changes it between the check and the append. One that
    // does not exist yet is started, as "Nuevo" would.
    TRecordFile data;
    bool created = false;
    // A refused or interrupted import leaves no new data file behind.
    std::optional<CreatedFileGuard> interrupted;
    try {
        data.Bind(dataFile);
        try {
            data.Reopen();
        } catch (const EInOutError& e) {
            if (e.ErrorCode != InOutCode::FileNotFound) throw;
            GuardedSignalsHeld held;  // no signal between the creation and its guard
            CreateDataFile(data, dataFile);
            created = true;
            interrupted.emplace(dataFile);
        }
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    const auto dropCreated = [&] {
        if (!created) return;
        interrupted->Release();
        try {
            data.Close();
            data.Erase();
        } catch (const std::exception&) {}
    };

    InputPlan plan;
    plan.format = options.format.value_or(SheetFormatOfPath(inputFile));
    ProblemList problems;
    std::optional<RecordSpill> spill;
    try {
        failures.WorkingOn(inputFile);
        spill.emplace(dataFile);
        CheckInput(inputFile, options, plan, problems, *spill, err);
    } catch (const std::exception& e) {
        dropCreated();
        return failures.Report(err, e);
    }
    if (problems.Count() > 0) {
        problems.Write(err, inputFile);
        err << TerminalText("empleados: " + inputFile + ": " + CountOf(problems.Count(), "problema", "problemas") +
                            "; no se agregó ningún empleado a " + dataFile)
            << '\n';
        dropCreated();
        return ExitFailed;
    }
    if (const std::optional<EInOutError>& failure = spill->Finish()) {
        dropCreated();
        return failures.Report(err, *failure);
    }

    if (interrupted) interrupted->Release();  // the journal takes over
    try {
        failures.WorkingOn(dataFile);
        AppendImportedRows(data, spill->Count(), [&](TEmpleado& record) { return spill->Next(record); });
    } catch (const EChangeFailed& e) {
        failures.Report(err, e);
        if (e.Stored)
            err << TerminalText("empleados: aviso: " + dataFile + ": los empleados quedaron agregados igualmente")
                << '\n';
        return ExitFailed;
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    return ExitOk;
}

#include "print/PaySlips.h"

#include <QPrinter>
#include "data/Errors.h"
#include "operations/SlipNames.h"
#include "operations/StagedFolder.h"
#include "operations/Utf8Text.h"
#include "platform/Printer.h"
#include "print/PaySheet.h"
#include "print/PrintJob.h"
#include "print/WholePdf.h"

bool WritePaySlips(ProgramState& state, TPrinter& printer, const std::string& folder, std::vector<StoppedSlip>& stopped,
                   const SlipProgress& progress, const std::function<void()>& beforeCommit) {
    StagedFolder staged(folder);
    const std::int64_t count = state.Archivo.RecordCount();
    QPrinter& qprinter = printer.QtPrinter();
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    std::vector<std::string> written;
    written.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        state.Archivo.Seek(i);
        state.Archivo.ReadRecord(state.Empleado);
        const std::string name = SlipFileName(i + 1, count, Utf8Text(state.Empleado.Nombre));
        const std::string path = staged.Staging() + "/" + name;
        qprinter.setOutputFileName(QString::fromUtf8(path.data(), qsizetype(path.size())));
        // As "Imprimir Empleado": a pay that overflows ends the sheet where
        // it stops, and that page is the slip.
        try {
            PrintDocument(printer, [&](const LineWriter& writeLine) { WriteEmployeeSheet(state, writeLine); });
        } catch (const EOverflow& e) {
            stopped.push_back({i + 1, name, e.what()});
        }
        CheckWholePdf(path.c_str());
        written.push_back(path);
        if (progress && !progress(i + 1, count)) return false;
    }
    // Every slip is synced before the folder takes its name, all of them at
    // the end: by then the system has written them out (each was started on
    // its way when it was checked), and each sync waits for less. A sync
    // after each slip waited for the whole write every time (measured: 11 ms
    // a slip against 3 ms at the end).
    for (const std::string& path : written) SyncWrittenFile(path.c_str());
    if (beforeCommit) beforeCommit();
    staged.Commit();
    return true;
}

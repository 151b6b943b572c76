#include "print/PaySlips.h"

#include <QPrinter>
#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"
#include "operations/SlipNames.h"
#include "operations/StagedFolder.h"
#include "operations/Utf8Text.h"
#include "platform/Printer.h"
#include "platform/PrinterTextOutput.h"
#include "print/PaySheet.h"
#include "print/PdfPages.h"
#include "print/WholePdf.h"

namespace {

// Employees printed into one document before it is cut into slips: enough
// that Qt embeds the font rarely, few enough that the document stays small
// in memory and a Cancel is seen soon.
constexpr std::int64_t SlipsPerDocument = 256;

}  // namespace

bool WritePaySlips(ProgramState& state, TPrinter& printer, const std::string& folder, std::vector<StoppedSlip>& stopped,
                   const SlipProgress& progress, const std::function<void()>& beforeCommit) {
    StagedFolder staged(folder);
    const std::int64_t count = state.Archivo.RecordCount();
    QPrinter& qprinter = printer.QtPrinter();
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    // A slip's name never starts with a dot: this one is never a slip's.
    const std::string documentPath = staged.Staging() + "/.recibos.pdf";
    qprinter.setOutputFileName(QString::fromUtf8(documentPath.data(), qsizetype(documentPath.size())));
    // Opened before any slip is written, so the sync at the end reports a
    // write of theirs that failed.
    const Descriptor folderHandle(
        CurrentFileSystem().Open(staged.Staging().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!folderHandle.valid()) throw EInOutError(InOutCodeFor(errno), staged.Staging());
    for (std::int64_t from = 0; from < count; from += SlipsPerDocument) {
        const std::int64_t to = std::min(count, from + SlipsPerDocument);
        // Each employee's sheet on pages of its own, as "Imprimir Empleado"
        // prints it: the pages each began on, and where the last ends.
        std::vector<int> firstPages;
        std::vector<std::string> names;
        {
            TPrinterTextOutput output(printer.BeginDoc());
            for (std::int64_t i = from; i < to; ++i) {
                if (i > from) output.StartOnNewPage();
                firstPages.push_back(output.PagesBegun() - 1);
                state.Archivo.Seek(i);
                state.Archivo.ReadRecord(state.Empleado);
                names.push_back(SlipFileName(i + 1, count, Utf8Text(state.Empleado.Nombre)));
                // A pay that overflows ends the sheet where it stops, and
                // that page is the slip.
                try {
                    WriteEmployeeSheet(state, [&output](const QString& line) { output.WriteLine(line); });
                } catch (const EOverflow& e) {
                    stopped.push_back({i + 1, names.back(), e.what()});
                }
            }
            firstPages.push_back(output.PagesBegun());
            output.Close();
        }
        const std::string document = ReadWholePdf(documentPath.c_str());
        const PdfPages pages(document);
        if (pages.Count() != static_cast<std::size_t>(firstPages.back()))
            throw PdfNotUnderstood("PDF: " + std::to_string(pages.Count()) + " páginas, se esperaban " +
                                   std::to_string(firstPages.back()));
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string path = staged.Staging() + "/" + names[k];
            WriteNewPdf(path.c_str(), pages.Document(std::size_t(firstPages[k]), std::size_t(firstPages[k + 1])));
            if (progress && !progress(from + std::int64_t(k) + 1, count)) return false;
        }
    }
    if (count > 0) RemoveWrittenFile(documentPath.c_str());
    // Every slip is synced before the folder takes its name, all of them in
    // one call at the end: a sync of each file waited for a journal commit
    // each time (measured: 2 s for 10,000 slips, against 0.2 s).
    if (CurrentFileSystem().SyncFileSystem(folderHandle.get()) != 0)
        throw EInOutError(InOutCodeFor(errno), staged.Staging());
    if (beforeCommit) beforeCommit();
    staged.Commit();
    return true;
}

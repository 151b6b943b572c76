// `empleados imprimir`: the document of "Imprimir todos los Empleados", page
// for page, printed without a window and without a display.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <memory>
#include <ostream>
#include "cliprint/Imprimir.h"
#include "cliprint/Recibos.h"
#include "operations/PayTotals.h"
#include "print/TotalsPage.h"
#include "cli/Commands.h"
#include "cli/CommandFailures.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/ProgramState.h"
#include "platform/Printer.h"
#include "platform/QtPrinterCanvas.h"
#include "print/PaySheet.h"
#include "print/PrintJob.h"
#include "print/WholePdf.h"
#include "platform/Fonts.h"

namespace {

// Qt's own notes ("XDG_RUNTIME_DIR not set" ...) would only clutter the
// messages of a script; a fatal error still ends the program as Qt does.
void KeepQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "empleados: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

// Printing needs Qt's fonts and painter, not a screen: the offscreen platform
// gives them without any X server.
std::unique_ptr<QApplication> StartQtWithoutDisplay() {
    if (QCoreApplication::instance()) return nullptr;
    qInstallMessageHandler(KeepQuiet);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "empleados";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int Imprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err) {
    // Messages never go into the data file (`2>> DATOS.orv`): nothing is done.
    if (IsDataFile(2, dataFile)) return ExitFailed;
    CommandFailures failures(dataFile);
    const auto qt = StartQtWithoutDisplay();
    // The application started here ends with this command, and what the
    // printer canvas keeps of its fonts must go before it does (made after
    // `qt`, so destroyed before it).
    struct GlyphsForgottenAtEnd {
        bool ownsQt;
        ~GlyphsForgottenAtEnd() {
            if (ownsQt) QtPrinterCanvas::ForgetGlyphTables();
        }
    } glyphsForgotten{qt != nullptr};
    InstallFontSubstitutes();

    ProgramState state;
    try {
        state.Archivo.Bind(dataFile);
        state.Archivo.ReopenForReading();
        if (state.Archivo.RecordCount() == 0 && options.document != PrintedDocument::Totals) {
            err << "empleados: " << dataFile << ": El Archivo esta vacío, no hay nada que Imprimir\n";
            return ExitFailed;
        }
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }

    TPrinter printer;
    FontChoice font = TPrinter::DefaultFont();
    if (!options.font.empty()) {
        // As the font dialog gives it: the face, at the size in points.
        const QFont chosen(QString::fromStdString(options.font), font.Font.pointSize());
        if (!QFontDatabase::hasFamily(chosen.family()))
            err << "empleados: aviso: no hay ninguna fuente «" << options.font << "»; se imprime con «"
                << QFontInfo(chosen).family().toStdString() << "»\n";
        font.Font = chosen;
    }
    if (options.points > 0) font.Font.setPointSize(options.points);
    printer.SetFont(font);
    if (options.document == PrintedDocument::Slips)
        return ImprimirRecibos(state, printer, dataFile, options.folder, failures, err);
    // The totals are added up before their page is printed.
    PayTotals totals;
    if (options.document == PrintedDocument::Totals) {
        try {
            totals = ComputePayTotals(state.Archivo);
        } catch (const std::exception& e) {
            return failures.Report(err, e);
        }
    }

    QPrinter& qprinter = printer.QtPrinter();
    // Qt's PDF writer writes a file of our choosing, which takes the place of
    // an earlier PDF only once it is whole. A file that cannot be written is
    // told with the program's own message first; a data file never is one.
    std::unique_ptr<OutputFile> pdf;
    failures.WorkingOn(options.pdf.empty() ? options.printer : options.pdf);
    const std::string output = failures.Current();
    if (!options.pdf.empty()) {
        try {
            pdf = std::make_unique<OutputFile>(options.pdf, dataFile);
            pdf->LeaveToWriter();
        } catch (const std::exception& e) {
            return failures.Report(err, e);
        }
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(QString::fromLocal8Bit(pdf->WritingName().c_str()));
    } else {
        const QString name = QString::fromLocal8Bit(options.printer.c_str());
        if (!QPrinterInfo::availablePrinterNames().contains(name)) {
            err << "empleados: no hay ninguna impresora llamada «" << options.printer << "»\n";
            return ExitFailed;
        }
        qprinter.setOutputFormat(QPrinter::NativeFormat);
        qprinter.setPrinterName(name);
    }

    // The listing reads the data file (and computes the pay, whose overflow
    // is the data file's too) between the lines it hands to the printer.
    try {
        if (options.document == PrintedDocument::Totals) {
            PrintTotalsPage(printer, totals);
        } else {
            PrintDocument(printer, [&](const LineWriter& writeLine) {
                failures.WorkingOn(dataFile);
                WriteListing(state, [&](const QString& line) {
                    failures.WorkingOn(output);
                    writeLine(line);
                    failures.WorkingOn(dataFile);
                });
                failures.WorkingOn(output);
            });
        }
        // A command that fails replaces nothing: the data file's close comes
        // before the PDF takes its name.
        failures.WorkingOn(dataFile);
        state.Archivo.Close();
        failures.WorkingOn(output);
        if (pdf) pdf->Commit(RequireWholePdf);
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    if (options.document == PrintedDocument::Totals)
        for (const std::string& note : PayTotalsNotes(totals))
            err << "empleados: aviso: " << TerminalText(note) << '\n';
    return ExitOk;
}

// `empleados imprimir`: the document of "Imprimir todos los Empleados", page
// for page, printed without a window and without a display.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include "cli/Commands.h"
#include "cli/OutputFile.h"
#include "data/Errors.h"
#include "data/ProgramState.h"
#include "platform/Printer.h"
#include "print/PaySheet.h"
#include "print/PrintJob.h"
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
    const auto qt = StartQtWithoutDisplay();
    InstallFontSubstitutes();

    ProgramState state;
    try {
        state.Archivo.Bind(dataFile);
        state.Archivo.ReopenForReading();
        if (state.Archivo.RecordCount() == 0) {
            err << "empleados: " << dataFile << ": El Archivo esta vacío, no hay nada que Imprimir\n";
            return ExitFailed;
        }
    } catch (const std::exception& e) {
        return ReportFailure(err, dataFile, e);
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

    QPrinter& qprinter = printer.QtPrinter();
    if (!options.pdf.empty()) {
        // A file that cannot be written is told with the program's own
        // message, before Qt's PDF writer cuts it; a data file never is one.
        try {
            OpenOutputFile(options.pdf, dataFile, true);
        } catch (const std::exception& e) {
            return ReportFailure(err, options.pdf, e);
        }
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(QString::fromLocal8Bit(options.pdf.c_str()));
    } else {
        const QString name = QString::fromLocal8Bit(options.printer.c_str());
        if (!QPrinterInfo::availablePrinterNames().contains(name)) {
            err << "empleados: no hay ninguna impresora llamada «" << options.printer << "»\n";
            return ExitFailed;
        }
        qprinter.setOutputFormat(QPrinter::NativeFormat);
        qprinter.setPrinterName(name);
    }

    try {
        PrintDocument(printer, [&](const LineWriter& writeLine) { WriteListing(state, writeLine); });
        state.Archivo.Close();
    } catch (const Exception& e) {
        return ReportFailure(err, dataFile, e);  // the data file, or the pay's overflow
    } catch (const std::exception& e) {
        return ReportFailure(err, options.pdf.empty() ? options.printer : options.pdf, e);
    }
    return ExitOk;
}

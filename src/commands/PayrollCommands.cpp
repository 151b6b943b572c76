// The month's payroll from the "Nómina" menu: "Resumen de sueldos...",
// "Recibos en PDF...", "Cerrar el mes..." and "Meses cerrados...". Each
// runs the same operations as the command line's resumen, imprimir
// --recibos, cerrar-mes and meses, with the window's dialogs.
#include <QDate>
#include <QFileInfo>
#include <sstream>
#include "cli/CerrarMes.h"
#include "commands/Commands.h"
#include "cli/Resumen.h"
#include "cliprint/Imprimir.h"
#include "data/Errors.h"
#include "operations/MonthClosing.h"
#include "operations/PayTotals.h"
#include "platform/Printer.h"
#include "print/PaySlips.h"
#include "print/PrintJob.h"
#include "print/TotalsPage.h"
#include "ui/Unit1.h"

namespace {

// Texts from the operations are UTF-8, but paths are in the system's 8-bit encoding. The two must
// not be swapped, or accented letters come out wrong where the encodings differ.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
QString FromPath(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }
std::string ToPath(const QString& path) { return path.toLocal8Bit().toStdString(); }

// What a printing run told, without the command line's "empleados: " prefix
// (and without the last line's full stop, which the error box adds).
QString PrintingMessages(const std::ostringstream& messages) {
    // Trimmed first, so that the last line's newline does not hide its full stop: "empleados: sin
    // papel.\n" ends as "sin papel".
    QString text = FromUtf8(messages.str()).trimmed();
    text.replace(QStringLiteral("empleados: "), QString());
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// A failure of one of the new commands, said whole: what failed, on which
// file (the one the call named, or else `file`), and what the printing
// told, not only the old run time's message.
[[noreturn]] void Fail(const QString& what, const std::string& file, const std::exception& failure,
                       const std::ostringstream& messages) {
    // Builds "what: reason («file»):" and then, on a new line, what the printing told; the last
    // two parts are left out when there is nothing for them.
    QString text = what + QStringLiteral(": ") + FromUtf8(failure.what());
    // Null for a failure that is not a file error. The file is then left unnamed, even though
    // `file` was given.
    const auto* io = dynamic_cast<const EInOutError*>(&failure);
    const std::string& named = io && !io->Path.empty() ? io->Path : file;
    if (io && !named.empty()) text += QStringLiteral(" («") + FromPath(named) + QStringLiteral("»)");
    const QString told = PrintingMessages(messages);
    if (!told.isEmpty()) text += QStringLiteral(":\n") + told;
    // Called from the catch blocks below. It leaves as a new exception, so nothing after the call
    // runs there.
    throw Exception(text.toStdString());
}

}  // namespace

// Totals are computed once, on opening. Showing and printing them, and saving them as a sheet, use
// that one result; saving as PDF starts again from the data file.
void TForm1::ResumenDeSueldos1Click() {
    State.Archivo.Reopen();
    const std::string dataFile = State.Archivo.name();
    const PayTotals totals = ComputePayTotals(State.Archivo);
    PayTotalsView view;
    view.source = QFileInfo(FromPath(dataFile)).fileName();
    for (const PayTotalsRow& row : PayTotalsRows(totals))
        view.rows.emplace_back(FromUtf8(row.caption), FromUtf8(row.value));
    for (const std::string& note : PayTotalsNotes(totals)) view.notes << FromUtf8(note);

    // With the printing font "Fuentes ..." chose, on the printer the print
    // dialog sets up, as the listing prints.
    const auto print = [this, &totals] {
        // Cancelling the printer dialog prints nothing and is no failure.
        if (!Application.dialogs().SetUpPrinter(Printer->QtPrinter())) return;
        PrintTotalsPage(*Printer, totals);
    };
    // Like `print`, holds references to this method's locals, so it must not be run once the
    // method has returned.
    const auto save = [this, &totals, &dataFile] {
        FileDialogSettings settings;
        settings.DefaultExt = QStringLiteral("csv");
        settings.Filter = QStringLiteral(
            "Valores separados por comas (*.csv)|*.csv|Libro de Excel (*.xlsx)|*.xlsx|"
            "Hoja de cálculo OpenDocument (*.ods)|*.ods|Documento PDF (*.pdf)|*.pdf");
        settings.InitialDir = QFileInfo(FromPath(dataFile)).absolutePath();
        settings.OverwritePrompt = true;
        const std::optional<QString> chosen = Application.dialogs().SaveFile(settings);
        if (!chosen) return;
        const std::string path = ToPath(*chosen);
        // Declared outside the try so that the catch can still read what was told before the
        // failure.
        std::ostringstream messages;
        try {
            // The extension chosen decides the route, in either case of letters: "Sueldos.PDF"
            // goes this way too.
            if (chosen->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
                // The totals' page in the listing's font, as `resumen` writes it.
                PrintOptions options;
                options.document = PrintedDocument::Totals;
                options.pdf = path;
                options.font = Printer->Font().Font.family().toStdString();
                options.points = Printer->Font().Font.pointSize();
                // Imprimir reports a failure by its result and writes the reason to `messages`.
                // Throwing here brings it to the same catch as the other formats, where Fail adds
                // that reason.
                if (Imprimir(dataFile, options, messages) != 0) throw Exception("no se pudo escribir el PDF");
            } else {
                WritePayTotalsFile(path, dataFile, SheetFormatOfPath(path), LocaleDialect(), totals);
            }
        } catch (const std::exception& e) {
            Fail(QStringLiteral("No se pudo guardar el resumen"), path, e, messages);
        }
    };
    // Both actions are wrapped because they run from inside the dialog, where a failure is to be
    // reported by the application.
    Application.dialogs().ShowPayTotals(view, Application.Guarded(print), Application.Guarded(save));
}

void TForm1::RecibosEnPdf1Click() {
    State.Archivo.Reopen();
    const std::string dataFile = State.Archivo.name();
    const std::int64_t total = State.Archivo.RecordCount();
    // Nothing is asked of the user when there are no records.
    if (total == 0) {
        Application.ShowMessage(QStringLiteral("El Archivo esta vacío, no hay nada que Imprimir"));
        return;
    }
    const std::optional<QString> chosen = Application.dialogs().NewFolder(
        QStringLiteral("Recibos en PDF: carpeta nueva"), QFileInfo(FromPath(dataFile)).absolutePath());
    if (!chosen) return;
    // Checked before the progress window opens, so a name already taken leaves what is there
    // untouched.
    if (QFileInfo::exists(*chosen)) {
        Application.MessageBox(QStringLiteral("«") + *chosen +
                                   QStringLiteral("» ya existe. Los recibos van a una carpeta nueva: "
                                                  "elija un nombre que no exista."),
                               QStringLiteral("Recibos en PDF"), MB_OK | MB_ICONWARNING);
        return;
    }
    // A printer of its own, in the window's printing font: the slips leave
    // the printer the print dialog set up as it was.
    TPrinter slipsPrinter;
    slipsPrinter.SetFont(Printer->Font());
    const auto label = [total](std::int64_t written) {
        return QStringLiteral("Escribiendo recibos... %1 de %2").arg(written).arg(total);
    };
    // The maximum and each position go through the same ProgressSteps, so the bar keeps its scale.
    auto progress = Application.dialogs().BeginProgress(QStringLiteral("Recibos en PDF"), label(0),
                                                        QStringLiteral("Cancelar"), ProgressSteps(total));
    std::vector<StoppedSlip> stopped;
    bool written = false;
    // Stays empty: WritePaySlips takes no stream for messages, but Fail needs one.
    std::ostringstream none;
    try {
        // The callback's false asks for the stop. The result then tells a cancelled run from a
        // finished one, and a failure comes as an exception instead.
        written = WritePaySlips(State, slipsPrinter, ToPath(*chosen), stopped, [&](std::int64_t done, std::int64_t) {
            progress->SetProgress(ProgressSteps(done), label(done));
            return !progress->Cancelled();
        });
    } catch (const std::exception& e) {
        // The progress window goes before the error is thrown, so it is not still up when the
        // error is shown.
        progress.reset();
        Fail(QStringLiteral("No se pudieron escribir los recibos"), ToPath(*chosen), e, none);
    }
    progress.reset();
    if (!written) {
        Application.ShowMessage(QStringLiteral("Recibos cancelados: no se escribió ninguno."));
        return;
    }
    // The folder is filled in last: a "%1" or "%2" in its name would otherwise be taken for a
    // place to fill.
    QString notice = QStringLiteral("%1 recibos escritos en «%2».").arg(total).arg(*chosen);
    // A slip that stopped early is still among those written, and gets its own line here. Reason
    // and file go in with one call, so a "%3" inside the reason is left alone.
    for (const StoppedSlip& slip : stopped)
        notice += QStringLiteral("\nRegistro %1: el sueldo no se pudo calcular (%2); «%3» queda hasta ahí.")
                      .arg(slip.record)
                      .arg(FromUtf8(slip.why), FromUtf8(slip.file));
    Application.ShowMessage(notice);
}

void TForm1::CerrarElMes1Click() {
    State.Archivo.Reopen();
    const std::string dataFile = State.Archivo.name();
    const std::int64_t employees = State.Archivo.RecordCount();
    // The month just ended is the one usually closed.
    const QString proposed = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    const std::optional<MonthToClose> choice = Application.dialogs().ChooseMonthToClose(proposed);
    if (!choice) return;
    const std::string month = choice->month.toStdString();
    // Must come before the month is used as the folder's name below.
    if (!IsMonthName(month)) {
        Application.MessageBox(
            QStringLiteral("«") + choice->month + QStringLiteral("» no es un mes: AAAA-MM, como 2026-12."),
            QStringLiteral("Cerrar el mes"), MB_OK | MB_ICONWARNING);
        return;
    }
    // Built here only to be shown in the question; the notice at the end names the folder the
    // closing itself returned.
    const QString folder = FromPath(MonthsFolderOf(dataFile)) + QLatin1Char('/') + choice->month;
    QString what = QStringLiteral(
                       "Se guardará el mes %1 en «%2»: una copia del archivo de empleados, la planilla, "
                       "el resumen de sueldos y un recibo por empleado.")
                       .arg(choice->month, folder);
    if (choice->startNextMonth)
        what += QStringLiteral(
                    "\nLuego Horas Comunes, Horas Extras y Adelantos Pedidos quedarán en 0 para los %1 "
                    "empleados, para empezar el mes siguiente.")
                    .arg(employees);
    what += QStringLiteral("\n\n¿ Desea cerrar el mes ?");
    // Up to here nothing has been written, so any answer but OK leaves the data file and the
    // months' folder as they were.
    if (Application.MessageBox(what, QStringLiteral("Cerrar el mes"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;

    // The closing holds the data file as its writer from the copy to the
    // reset: the window lets go of it first, and reopens it at its next command.
    CloseBoundDataFile(1);
    std::ostringstream messages;
    MonthClosing closing;
    try {
        closing = CloseMonthWithDocuments(dataFile, month, choice->startNextMonth, Imprimir, messages);
    } catch (const std::exception& e) {
        // Fail throws, so neither the change signal nor the notice follows a failed closing.
        Fail(QStringLiteral("No se pudo cerrar el mes ") + choice->month, dataFile, e, messages);
    }
    emit DataFileChanged();
    // With `kept` false the month's folder was there from before and this run only had the reset
    // left to do, so the notice says that instead of claiming a new closing.
    QString notice = closing.kept
                         ? QStringLiteral("Mes %1 cerrado en «%2».").arg(choice->month, FromPath(closing.folder))
                         : QStringLiteral("El mes %1 ya estaba cerrado en «%2»; faltaba empezar el mes siguiente.")
                               .arg(choice->month, FromPath(closing.folder));
    if (closing.reset)
        notice += QStringLiteral("\nHoras Comunes, Horas Extras y Adelantos Pedidos en 0 para los %1 empleados.")
                      .arg(closing.employees);
    Application.ShowMessage(notice);
}

void TForm1::MesesCerrados1Click() {
    // The name is enough: the kept months are looked up from it, and the records are not read, so
    // the file is not reopened.
    const std::string dataFile = State.Archivo.name();
    const std::vector<KeptMonth> months = KeptMonths(dataFile);
    std::vector<KeptMonthRow> rows;
    for (const KeptMonth& kept : months) {
        QStringList problems;
        for (const std::string& problem : kept.problems) problems << FromUtf8(problem);
        // A negative count means it is not known and shows as "?". A month without problems reads
        // "íntegro"; otherwise its problems are joined with "; ".
        rows.push_back({FromUtf8(kept.month),
                        kept.employees < 0 ? QStringLiteral("?") : QString::number(kept.employees),
                        FromUtf8(kept.liquido),
                        problems.isEmpty() ? QStringLiteral("íntegro") : problems.join(QStringLiteral("; "))});
    }
    const auto open = [this](const std::string& path) {
        if (!Application.dialogs().OpenWithDesktop(FromPath(path)))
            Application.ShowMessage(QStringLiteral("No hay ningún programa para abrir «") + FromPath(path) +
                                    QStringLiteral("»."));
    };
    // Rows were added one for each month in the same order, so a row's number is also its month's
    // index. `at` throws on a number out of range, and the guard around the calls below receives
    // it.
    const auto folderOf = [&months](int row) { return months.at(static_cast<std::size_t>(row)).folder; };
    // The first action opens the month's planilla.pdf, the second its folder. Both look the folder
    // up inside the guard and refer to locals, so they are valid only while this call runs.
    Application.dialogs().ShowKeptMonths(
        rows, [&](int row) { Application.Guard([&] { open(folderOf(row) + "/planilla.pdf"); }); },
        [&](int row) { Application.Guard([&] { open(folderOf(row)); }); });
}

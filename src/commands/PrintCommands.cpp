// The print commands: "Fuentes ...", "Imprimir Empleado" and
// "Imprimir todos los Empleados".
#include <QLabel>
#include <QLineEdit>
#include "commands/Commands.h"
#include "platform/Printer.h"
#include "print/PaySheet.h"
#include "print/PrintJob.h"
#include "ui/Unit1.h"

void TForm1::Button7Click() {
    // The dialog opens on the last confirmed choice, which is the canvas font.
    FontChoice choice = Printer->Font();
    if (!Application.dialogs().ChooseFont(choice)) return;
    Printer->SetFont(choice);
}

void TForm1::Button8Click() {
    State.Archivo.Reopen();
    // Cancel gives the empty name, and the command goes on with it.
    const QString name = Application.dialogs()
                             .InputBox(QStringLiteral("Imprimir Empleado"), QStringLiteral("Introduce Nombre"), 255)
                             .value_or(QString());
    if (!FindByNameOrSayNotFound(name, QStringLiteral("El Registro no ha sido encontrado"),
                                 [this](std::int64_t index) { State.PosImprimir.Remember(index, State.Archivo); }))
        return;
    State.Archivo.Seek(State.PosImprimir.In(State.Archivo).value());
    State.Archivo.ReadRecord(State.Empleado);

    ShowEmpleadoOnPanel(true);

    // Only No stops: closing the dialog from its title bar goes on to print.
    if (Application.dialogs().ConfirmAt(QStringLiteral("¿ Afirma que desea Imprimir este Empleado ?"), 260, 70) ==
        ModalResult::No)
        return;
    if (!Application.dialogs().SetUpPrinter(Printer->QtPrinter())) return;
    PrintDocument(*Printer, [this](const LineWriter& writeLine) { WriteEmployeeSheet(State, writeLine); });
}

void TForm1::Button9Click() {
    State.Archivo.Reopen();
    const std::int64_t total = State.Archivo.RecordCount();
    if (total == 0) {
        Application.ShowMessage(QStringLiteral("El Archivo esta vacío, no hay nada que Imprimir"));
        return;
    }
    if (Application.MessageBox(QStringLiteral("¿ Estas totalmente seguro de Imprimir el Archivo completo ?"),
                               QStringLiteral("Impresión"), MB_OKCANCEL) != IDOK)
        return;
    if (Application.MessageBox(QStringLiteral("Pero ... ¿ Está realmente seguro ?"), QStringLiteral("Impresión"),
                               MB_OKCANCEL) != IDOK)
        return;
    if (!Application.dialogs().SetUpPrinter(Printer->QtPrinter())) return;
    // A long listing shows how far it got and can be cancelled between two
    // employees. Qt's print engines cannot abort a job, so a cancelled one is
    // ended like a finished one, with the whole blocks written so far: the
    // printer gets a complete document, never a half-sent one.
    const auto progressLabel = [total](std::int64_t written) {
        return QStringLiteral("Imprimiendo empleados... %1 de %2").arg(written).arg(total);
    };
    const auto progress = Application.dialogs().BeginProgress(QStringLiteral("Impresión"), progressLabel(0),
                                                              QStringLiteral("Cancelar"), ProgressSteps(total));
    PrintDocument(*Printer, [&](const LineWriter& writeLine) {
        WriteListing(State, writeLine, [&](std::int64_t written) {
            progress->SetProgress(ProgressSteps(written), progressLabel(written));
            return !progress->Cancelled();
        });
    });
}

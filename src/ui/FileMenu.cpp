// The file menu ("&Nuevo", "&Abrir") and the about box.
#include <QFile>
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {
// Before another data file is bound, the one bound now is closed once for
// each menu command that bound one: "&Nuevo", "&Abrir" (twice when both ran).
int BindingsToClose(const ProgramState& state) {
    return (state.ArchivoNuevo == 1 ? 1 : 0) + (state.ArchivoAbierto == 1 ? 1 : 0);
}

// A data file is there: the modes can be used and the splash goes for good.
void DataFileChosen(TForm1& form) {
    for (auto* button : form.ModeButtons()) button->setEnabled(true);
    form.EnablePayrollMenu();
    if (form.Form2) form.Form2->close();
    emit form.DataFileChanged();
}
}  // namespace

void TForm1::Nuevo1Click() {
    const auto chosen = Application.dialogs().SaveFile(SaveDialog1);
    if (!chosen) {
        State.ArchivoNuevo = 0;
        return;
    }
    CloseBoundDataFile(BindingsToClose(State));
    State.Archivo.Bind(QFile::encodeName(*chosen).toStdString());
    try {
        State.Archivo.CreateAnew();
        // The new file, and its name in the folder, survive a power cut.
        try {
            State.Archivo.Sync();
            State.Archivo.SyncFolder();
        } catch (...) {
            try {
                State.Archivo.Close();
            } catch (...) {}
            throw;
        }
    } catch (...) {
        // The file the flags stood for is closed and the new one never
        // opened: nothing is left to close before the next file is bound.
        // Left set, they would make every later "&Nuevo" and "&Abrir" reopen
        // a file that is not there, and fail, until the program ends.
        State.ArchivoNuevo = 0;
        State.ArchivoAbierto = 0;
        throw;
    }
    State.ArchivoNuevo = 1;
    DataFileChosen(*this);
}

void TForm1::Abrir1Click() {
    const auto chosen = Application.dialogs().OpenFile(OpenDialog1);
    if (!chosen) {
        State.ArchivoAbierto = 0;
        return;
    }
    CloseBoundDataFile(BindingsToClose(State));
    State.ArchivoAbierto = 1;
    State.Archivo.Bind(QFile::encodeName(*chosen).toStdString());
    DataFileChosen(*this);
    // A change left interrupted in the file is settled now, before anything
    // of the file is shown, and its notice (or why it cannot be settled)
    // comes with the opening.
    Application.Guard([this] { State.Archivo.SettleInterruptedChange(); });
}

void TForm1::Acercade1Click() {
    Application.dialogs().About(this, QStringLiteral("Programa para Control de Empleados"),
                                QStringLiteral("Hecho por el equipo de Empleados, 2026"), windowIcon());
}

void TForm1::Image1DblClick() { Acercade1Click(); }

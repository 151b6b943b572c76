// The file menu ("&Nuevo", "&Abrir") and the about box.
#include <QFile>
#include "platform/DriveC.h"
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {
// Closes the data file the program holds, whatever state the last command left it in.
void ReopenAndClose(TRecordFile& file) {
    file.Reopen();
    file.Close();
}
}  // namespace

void TForm1::Nuevo1Click() {
    const auto chosen = Application.dialogs().SaveFile(SaveDialog1);
    if (!chosen) {
        State.ArchivoNuevo = 0;
        return;
    }
    if (State.ArchivoNuevo == 1) ReopenAndClose(State.Archivo);
    if (State.ArchivoAbierto == 1) ReopenAndClose(State.Archivo);
    State.Archivo.Bind(QFile::encodeName(*chosen).toStdString());
    State.Archivo.CreateAnew();
    State.ArchivoNuevo = 1;
    for (auto* button : ModeButtons()) button->setEnabled(true);
    if (Form2) Form2->close();
}

void TForm1::Abrir1Click() {
    const auto chosen = Application.dialogs().OpenFile(OpenDialog1);
    if (!chosen) {
        State.ArchivoAbierto = 0;
        return;
    }
    if (State.ArchivoNuevo == 1) ReopenAndClose(State.Archivo);
    if (State.ArchivoAbierto == 1) ReopenAndClose(State.Archivo);
    State.ArchivoAbierto = 1;
    State.Archivo.Bind(QFile::encodeName(*chosen).toStdString());
    for (auto* button : ModeButtons()) button->setEnabled(true);
    if (Form2) Form2->close();
}

void TForm1::Acercade1Click() {
    Application.dialogs().About(this, QStringLiteral("Programa para Control de Empleados"),
                                QStringLiteral("Hecho por el equipo de Empleados, 2026"),
                                windowIcon());
}

void TForm1::Image1DblClick() {
    Acercade1Click();
}

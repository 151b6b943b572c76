// Start-up and exit of the main window.
#include "platform/DriveC.h"
#include "ui/Unit1.h"
#include <QFile>

void TForm1::FormCreate() {
    SaveDialog1 = {QStringLiteral("orv"), QStringLiteral("Archivos del Programa de Orvo|*.orv"),
                   DriveCRoot(), true, true};
    OpenDialog1 = {QStringLiteral("orv"), QStringLiteral("Archivos del Pograma de Orvo|*.orv"),
                   DriveCRoot(), false, true};
    State.Auxiliar.Bind(QFile::encodeName(MapDriveCPath(QStringLiteral("c:\\Auxiliar.dat"))).toStdString());
    State.Auxiliar.CreateAnew();
}

// TODO(ui): the confirmed exit.
bool TForm1::FormClose() { return true; }
void TForm1::Salir1Click() { close(); }

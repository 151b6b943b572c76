// Start-up and exit of the main window.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include "platform/DriveC.h"
#include "ui/Unit1.h"

void TForm1::FormCreate() {
    State.Auxiliar.Bind(QFile::encodeName(MapDriveCPath(QStringLiteral("c:\\Auxiliar.dat"))).toStdString());
    State.Auxiliar.CreateAnew();
    scratchToErase_ = true;
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred on the screen when first shown; never moved by the program again.
    if (!centredOnce_) {
        centredOnce_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = frameGeometry();
            area.moveCenter(screen->geometry().center());
            move(area.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

void TForm1::CloseScratchFile() {
    // Open means this run created it (at start or for a deletion): it is ours.
    if (State.Auxiliar.state() == TRecordFile::State::Open) {
        scratchToErase_ = true;
        State.Auxiliar.Close();
    }
    if (scratchToErase_) {
        State.Auxiliar.Erase();
        scratchToErase_ = false;
    }
}

void TForm1::CloseBoundDataFile(int times) {
    for (int i = 0; i < times; ++i) {
        State.Archivo.Reopen();
        State.Archivo.Close();
    }
}

void TForm1::CloseDataFileAtExit() {
    // Once, if any data file was ever bound.
    CloseBoundDataFile(State.ArchivoNuevo == 1 || State.ArchivoAbierto == 1 ? 1 : 0);
}

bool TForm1::FormClose() {
    const int answer = Application.MessageBox(QStringLiteral("¿ SEGURO QUE QUIERES SALIR DE MI HERMOSO PROGRAMA ?"),
                                              QStringLiteral("NO TE VAYAS CHE !!"), MB_YESNO | MB_ICONWARNING);
    if (answer != IDYES) return false;

    if (exitFailed_) {
        // An earlier exit failed: do what is left, show what still fails, and
        // end anyway, so the program can always be closed.
        Application.Guard([this] { CloseScratchFile(); });
        Application.Guard([this] { CloseDataFileAtExit(); });
        return true;
    }
    try {
        CloseScratchFile();
        CloseDataFileAtExit();
    } catch (...) {
        exitFailed_ = true;  // the error box follows; the window stays open
        throw;
    }
    return true;
}

void TForm1::Salir1Click() { close(); }

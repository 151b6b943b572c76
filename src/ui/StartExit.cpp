// Start-up and exit of the main window.
#include "ui/Unit1.h"

// TODO(ui): creation of the scratch file and the confirmed exit.
void TForm1::FormCreate() {}
bool TForm1::FormClose() { return true; }
void TForm1::Salir1Click() { close(); }

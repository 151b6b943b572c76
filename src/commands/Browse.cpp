// Browsing the file record by record.
#include "ui/Unit1.h"

// TODO(commands)
void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
void TForm1::Button5Click() {}
void TForm1::Button6Click() {}

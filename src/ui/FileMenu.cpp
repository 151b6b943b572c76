// The file menu and the about box.
#include "ui/Unit1.h"

// TODO(ui): "&Nuevo", "&Abrir" and the about box.
void TForm1::Nuevo1Click() {}
void TForm1::Abrir1Click() {}
void TForm1::Acercade1Click() {}
void TForm1::Image1DblClick() {}

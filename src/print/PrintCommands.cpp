// The print commands.
#include "ui/Unit1.h"

// TODO(print)
void TForm1::Button7Click() {}
void TForm1::Button8Click() {}
void TForm1::Button9Click() {}

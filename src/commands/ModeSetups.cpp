// The mode set-ups and the commit dispatch.
#include "ui/Unit1.h"

// TODO(commands)
void TForm1::SpeedButton3Click() {}
void TForm1::SpeedButton4Click() {}
void TForm1::SpeedButton5Click() {}
void TForm1::SpeedButton6Click() {}
void TForm1::SpeedButton7Click() {}
void TForm1::SpeedButton8Click() {}
void TForm1::Button1Click() {}
void TForm1::Button4Click() {}

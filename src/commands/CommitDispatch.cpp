// Button1 commits the mode whose button is down, in a fixed order.
#include "commands/Commands.h"
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"

void TForm1::Button1Click() {
    if (SpeedButton3->Down()) AddEmployee(*this);
    else if (SpeedButton5->Down()) FindEmployee(*this);
    else if (SpeedButton6->Down()) DeleteEmployee(*this);
    else if (SpeedButton7->Down()) ModifyEmployee(*this);
    // No mode with a commit is down (its button was raised): nothing to do.
}

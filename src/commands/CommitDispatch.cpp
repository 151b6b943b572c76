// Button1 commits the mode whose button is down.
#include "commands/Commands.h"
#include "ui/Unit1.h"

void TForm1::Button1Click() {
    switch (DownMode()) {
        case Mode::Ingreso: AddEmployee(*this); break;
        case Mode::Buscar: FindEmployee(*this); break;
        case Mode::Borrado: DeleteEmployee(*this); break;
        case Mode::Modificar: ModifyEmployee(*this); break;
        // Listado and Impresión have buttons of their own; with no mode down
        // (its button was raised) there is nothing to commit.
        case Mode::Listado:
        case Mode::Impresion:
        case Mode::None: break;
    }
    // Whatever was changed is on the disk: the list window reads it again.
    emit DataFileChanged();
}

// From the list window to the main window: a record shown in Listado as ">"
// and "<" show one, the browse position set on it.
#include <limits>
#include "commands/Commands.h"
#include "platform/SpeedButton.h"
#include "ui/Unit1.h"

void ShowRecordInListado(TForm1& form, std::int64_t record) {
    // Listado's numbers are 32-bit, as the old window's: a record past them
    // cannot be shown as one.
    if (record < 0 || record >= std::numeric_limits<std::int32_t>::max()) return;
    // Into Listado as its button does (pressed again, it would go up).
    if (form.DownMode() != TForm1::Mode::Listado) form.ModeButtons()[1]->Click();
    if (form.DownMode() != TForm1::Mode::Listado) return;
    TRecordFile& archivo = form.State.Archivo;
    archivo.Reopen();
    archivo.Seek(record);
    // The record went since the list read the file: nothing to show.
    if (archivo.AtEnd()) return;
    const auto posicion = static_cast<std::int32_t>(record);
    form.ShowRecordNumber(posicion + 1);
    form.State.Posicion = posicion;
    form.State.Limite = "no";
    archivo.ReadRecord(form.State.Empleado);
    form.ShowEmpleado();
}

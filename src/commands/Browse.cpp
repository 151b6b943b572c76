// Listado's navigation: "<<", "<", ">" and ">>" walk the data file one record
// at a time. Posicion is the browse position and Limite the edge state:
// "si" after ">" ran past the last record, "maso" after "<" would have gone
// below the first, "no" otherwise (empty before any browsing, read as "maso").
#include <algorithm>
#include <limits>
#include "data/Errors.h"
#include "ui/Unit1.h"

namespace {

// The window numbers records in 32 bits, as the old one did (Posicion, the
// number shown); the file itself is read in 64.
constexpr std::int64_t WindowRecords = std::numeric_limits<std::int32_t>::max();

// Reads the record at the data file's position into Empleado and shows it.
void ShowCurrentRecord(TForm1& form) {
    form.State.Archivo.ReadRecord(form.State.Empleado);
    form.ShowEmpleado();
}

}  // namespace

// ">"
void TForm1::Button3Click() {
    TRecordFile& archivo = State.Archivo;
    archivo.Reopen();
    ++State.Posicion;
    archivo.Seek(State.Posicion);
    if (archivo.AtEnd()) {
        // Past the last record: the panel and the number stay as they were.
        State.Limite = "si";
        return;
    }
    ShowRecordNumber(State.Posicion + 1);
    State.Limite = "no";
    ShowCurrentRecord(*this);
}

// "<"
void TForm1::Button2Click() {
    TRecordFile& archivo = State.Archivo;
    archivo.Reopen();
    const std::int64_t count = archivo.RecordCount();
    std::int32_t& posicion = State.Posicion;
    // A position past the end, or the one ">" ran to, is brought back to just
    // after the record before it, so the step below lands where the user
    // expects.
    if (posicion > count || (State.Limite == "si" && posicion == count))
        posicion = static_cast<std::int32_t>(std::min<std::int64_t>(count + 1, WindowRecords));
    if (State.Limite == "si")
        posicion -= 3;
    else if (State.Limite == "no" && posicion >= 1)
        posicion -= 1;
    State.Limite = "no";
    if (posicion < 0) {
        posicion = 0;
        State.Limite = "maso";
        return;
    }
    archivo.Seek(posicion);
    if (archivo.AtEnd()) return;
    ShowRecordNumber(posicion + 1);
    ShowCurrentRecord(*this);
}

// "<<", on the data file as the last reopen left it.
void TForm1::Button5Click() {
    ShowRecordNumber(1);
    State.Archivo.Seek(0);
    State.Posicion = 0;
    State.Limite = "no";
    ShowCurrentRecord(*this);
}

// ">>", on the data file as the last reopen left it.
void TForm1::Button6Click() {
    const std::int64_t count = State.Archivo.RecordCount();
    const auto last = static_cast<std::int32_t>(std::min<std::int64_t>(count, WindowRecords));
    ShowRecordNumber(last);
    // Past the window's numbers: the last record cannot be shown as one.
    if (count > last) throw EInOutError(InOutCode::NegativeSeek);
    State.Archivo.Seek(last - 1);
    State.Posicion = last - 1;
    State.Limite = "no";
    ShowCurrentRecord(*this);
}

#include "data/PanelTexts.h"

#include "data/NumberText.h"
#include "platform/Windows1252.h"

namespace {

// Panel rows (0-based) of the fields, in the order the panel is read.
struct TextRow { ShortString40 TEmpleado::*field; int row; };
constexpr TextRow TextRows[] = {
    {&TEmpleado::Nombre, 0},          {&TEmpleado::Telefono, 2},
    {&TEmpleado::Domicilio, 1},       {&TEmpleado::FechaNacimiento, 5},
    {&TEmpleado::FechaIngreso, 6},    {&TEmpleado::Cedula, 4},
    {&TEmpleado::Cargo, 3},
};
struct NumberRow { Real48 TEmpleado::*field; int row; };
constexpr NumberRow NumberRows[] = {
    {&TEmpleado::HorasComunes, 7},     {&TEmpleado::HorasExtras, 8},
    {&TEmpleado::AdelantosPedidos, 9}, {&TEmpleado::PrecioHoraComun, 10},
    {&TEmpleado::PrecioHoraExtra, 11},
};

constexpr int PanelWidth = 3;
constexpr int PanelDecimals = 0;

} // namespace

const std::array<QString, 12>& PanelCaptions()
{
    static const std::array<QString, 12> captions = {
        QStringLiteral("Nombre"), QStringLiteral("Domicilio"), QStringLiteral("Teléfono"),
        QStringLiteral("Cargo"), QStringLiteral("Cédula"), QStringLiteral("Fecha Nacimiento"),
        QStringLiteral("Fecha Ingreso"), QStringLiteral("Horas Comunes"), QStringLiteral("Horas Extras"),
        QStringLiteral("Adelantos pedidos"), QStringLiteral("Precio H. Común"),
        QStringLiteral("Precio H. Extra")};
    return captions;
}

void ReadPanel(const PanelTexts& texts, ProgramState& state)
{
    for (const TextRow& r : TextRows)
        (state.Empleado.*r.field).Store(ToWindows1252(texts[r.row]));
    // A text that is no number is stored as whatever the parser made of it;
    // a number too large ends here, the later fields keeping their bytes.
    for (const NumberRow& r : NumberRows) {
        Extended value = 0;
        state.Codigo = ParseNumber(ToWindows1252(texts[r.row]), value);
        Narrow(value, state.Empleado.*r.field);
    }
}

PanelTexts ShowRecord(ProgramState& state)
{
    PanelTexts texts;
    for (const TextRow& r : TextRows)
        texts[r.row] = FromWindows1252((state.Empleado.*r.field).Text());
    for (const NumberRow& r : NumberRows) {
        state.Texto = FormatNumber(Widen(state.Empleado.*r.field), PanelWidth, PanelDecimals);
        texts[r.row] = QString::fromLatin1(state.Texto.data(), static_cast<qsizetype>(state.Texto.size()));
    }
    return texts;
}

#include "checks/FuzzChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QByteArray>
#include <QList>

#include "checks/CheckSupport.h"
#include "data/Errors.h"
#include "data/NumberText.h"
#include "data/PanelTexts.h"
#include "data/Windows1252Text.h"

namespace {

// The panel: the row of each text field and of each number.
struct TextField {
    ShortString40 TEmpleado::*field;
    int row;
    const char* name;
};
const TextField TextFields[] = {
    {&TEmpleado::Nombre, 0, "Nombre"},
    {&TEmpleado::Domicilio, 1, "Domicilio"},
    {&TEmpleado::Telefono, 2, "Telefono"},
    {&TEmpleado::Cargo, 3, "Cargo"},
    {&TEmpleado::Cedula, 4, "Cedula"},
    {&TEmpleado::FechaNacimiento, 5, "FechaNacimiento"},
    {&TEmpleado::FechaIngreso, 6, "FechaIngreso"},
};
struct NumberField {
    Real48 TEmpleado::*field;
    int row;
    const char* name;
};
// In the order the panel is read.
const NumberField NumberFields[] = {
    {&TEmpleado::HorasComunes, 7, "HorasComunes"},         {&TEmpleado::HorasExtras, 8, "HorasExtras"},
    {&TEmpleado::AdelantosPedidos, 9, "AdelantosPedidos"}, {&TEmpleado::PrecioHoraComun, 10, "PrecioHoraComun"},
    {&TEmpleado::PrecioHoraExtra, 11, "PrecioHoraExtra"},
};

bool Same(const Real48& a, const Real48& b) { return std::memcmp(a.Bytes, b.Bytes, 6) == 0; }

// Showing a record and reading the panel back gives the same record, except
// that a length byte above 40 becomes 40 and the numbers are rounded to whole
// numbers, halves away from zero (the panel shows no decimals).
std::string CheckShowAndReadBack(ProgramState& state) {
    TEmpleado expected = state.Empleado;
    const PanelTexts texts = PanelTextsOf(state);
    const std::string& last = state.Texto;
    if (texts[11] != QString::fromLatin1(last.data(), static_cast<qsizetype>(last.size())))
        return "Texto is not the text of the last number shown";
    for (const TextField& f : TextFields) {
        ShortString40& field = expected.*f.field;
        field.Length = std::min<std::uint8_t>(field.Length, 40);
    }
    for (const NumberField& f : NumberFields) {
        if (texts[f.row].size() < 3 || (texts[f.row].front() == QLatin1Char('0') && texts[f.row].size() > 1))
            return std::string(f.name) + " shown as " + texts[f.row].toStdString();
        Narrow(std::round(Widen(expected.*f.field)), expected.*f.field);
    }
    try {
        ReadPanel(texts, state);
    } catch (const EOverflow&) {
        return "reading back the panel overflows";
    }
    if (state.Codigo != 0) return "a number shown does not parse back: status " + std::to_string(state.Codigo);
    for (std::size_t i = 0; i < RecordSize; ++i)
        if (reinterpret_cast<const std::uint8_t*>(&state.Empleado)[i] !=
            reinterpret_cast<const std::uint8_t*>(&expected)[i])
            return "byte " + std::to_string(i) + " of the record differs after showing and reading it back";
    return {};
}

// Any texts: the text fields get the first 40 Windows-1252 bytes, the bytes
// after them untouched; the numbers are read in their order until one is too
// large, which ends the reading and leaves it and the later ones as they were.
std::string CheckReadTexts(const PanelTexts& texts, ProgramState& state) {
    const TEmpleado before = state.Empleado;
    bool overflowed = false;
    try {
        ReadPanel(texts, state);
    } catch (const EOverflow&) {
        overflowed = true;
    }
    for (const TextField& f : TextFields) {
        const std::string bytes = ToWindows1252(texts[f.row]).substr(0, 40);
        const ShortString40& field = state.Empleado.*f.field;
        const ShortString40& old = before.*f.field;
        if (field.View() != bytes || field.Length != bytes.size() ||
            std::memcmp(field.Chars + bytes.size(), old.Chars + bytes.size(), 40 - bytes.size()) != 0)
            return std::string(f.name) + " stored wrongly from " + Quoted(ToWindows1252(texts[f.row]));
    }
    if (state.Empleado.Filler != before.Filler) return "the filler changed";
    const Extended overflowFrom = std::ldexp(2.0L - std::ldexp(1.0L, -40), 126);
    bool stopped = false;
    for (const NumberField& f : NumberFields) {
        Extended value = 0;
        ParseNumber(ToWindows1252(texts[f.row]), value);
        stopped = stopped || !(std::fabs(value) < overflowFrom);
        if (stopped && !Same(state.Empleado.*f.field, before.*f.field))
            return std::string(f.name) + " changed after a number too large";
    }
    if (stopped != overflowed)
        return overflowed ? "overflow without a number too large" : "a number too large was stored";
    return {};
}

}  // namespace

std::string CheckPanelTexts(const std::uint8_t* data, std::size_t size) {
    ProgramState state;
    std::memcpy(&state.Empleado, data, std::min(size, RecordSize));
    std::string problem = CheckShowAndReadBack(state);
    if (!problem.empty() || size <= RecordSize) return problem;

    PanelTexts texts;
    const QByteArray rest(reinterpret_cast<const char*>(data + RecordSize), static_cast<qsizetype>(size - RecordSize));
    const QList<QByteArray> lines = rest.split('\n');
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 12); ++i)
        texts[static_cast<std::size_t>(i)] = QString::fromUtf8(lines[i]);
    return CheckReadTexts(texts, state);
}

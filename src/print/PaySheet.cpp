/*
 * Composes the text of the pay sheet and of the listing, handing each finished line to a function
 * the caller supplies, so nothing here depends on pages or printers. Both documents share one
 * block of employee lines, which reads state.Empleado and updates state.Sueldo as the pay is
 * worked out. The sheet uses the employee already loaded, while the listing loads each record over
 * state.Empleado first and so leaves the last one read there. Exceptions from the pay or the file
 * pass through to the caller.
 */
#include "print/PaySheet.h"
#include "data/NumberText.h"
#include "data/Windows1252Text.h"
#include "operations/PayComputation.h"

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const QString FooterLine = QStringLiteral("                    Programa para Control de Empleados");

namespace {

const QString Heading = QStringLiteral("                                    IMPRESIÓN  DE  EMPLEADOS");
const QString DeductionsTitle = QStringLiteral("                                     DESCUENTOS");
const QString Separator(90, QLatin1Char('-'));

QString Field(const ShortString40& text) { return FromWindows1252(text.Text()); }

QString Number(Extended value, int width, int decimals) {
    return QString::fromLatin1(FormatNumber(value, width, decimals));
}

QString Money(Extended value) { return Number(value, 10, 2); }

// Lines 3 to 26 of the sheet: the employee's data and pay statement. The pay
// is computed where the lines need it, so a failing step stops the block
// right there.
void WriteEmployeeBlock(ProgramState& state, const LineWriter& writeLine) {
    const TEmpleado& e = state.Empleado;
    writeLine(QString());
    writeLine(QStringLiteral("                    Nombre Completo : ") + Field(e.Nombre));
    writeLine(QStringLiteral("                    Domicilio : ") + Field(e.Domicilio));
    writeLine(QStringLiteral("                    Telefono : ") + Field(e.Telefono));
    writeLine(QStringLiteral("                    Fecha de Nacimiento : ") + Field(e.FechaNacimiento));
    writeLine(QStringLiteral("                    Fecha de Ingreso : ") + Field(e.FechaIngreso));
    writeLine(QStringLiteral("                    Cedula de Identidad : ") + Field(e.Cedula));
    writeLine(QStringLiteral("                    Cargo Laboral : ") + Field(e.Cargo));
    writeLine(QStringLiteral("                    Horas Trabajadas : ") + Number(Widen(e.HorasComunes), 6, 0));
    writeLine(QStringLiteral("                    Horas Extras Trabajadas : ") + Number(Widen(e.HorasExtras), 6, 0));
    writeLine(QStringLiteral("                    Precio de Hora común : $ ") + Number(Widen(e.PrecioHoraComun), 8, 2));
    writeLine(QStringLiteral("                    Precio de Hora extra : $ ") + Number(Widen(e.PrecioHoraExtra), 8, 2));
    writeLine(QString());
    // The pay passes through a scratch of its own; the program's Sueldo is
    // left holding what it holds after each step, as the sheet always left it.
    PayComputation pay(e);
    // Computed before its line is sent: if it throws, the gross line never goes out and
    // state.Sueldo keeps its earlier value.
    const Extended gross = pay.Gross();
    state.Sueldo = pay.Sueldo();
    writeLine(QStringLiteral("                        SUELDO  BRUTO : $ ") + Money(gross));
    writeLine(QString());
    writeLine(DeductionsTitle);
    // The amount is worked out before writeLine is called, so a deduction that throws leaves out
    // its whole line rather than half of it.
    writeLine(QStringLiteral("                        -- I.R.P. (3,25%): $ ") + Money(pay.Deduction(TasaIRP)));
    writeLine(QStringLiteral("                        -- DISSE (3%): $ ") + Money(pay.Deduction(TasaDISSE)));
    writeLine(QStringLiteral("                        -- B.P.S. (13%): $ ") + Money(pay.Deduction(TasaBPS)));
    writeLine(QStringLiteral("                        -- Adelantos Pedidos : $ ") + Money(Widen(e.AdelantosPedidos)));
    writeLine(QString());
    writeLine(QString());
    Extended net = 0;
    try {
        net = pay.Net();
    } catch (...) {
        // Whatever the scratch holds when Net throws is copied out before the same exception
        // travels on, so both paths leave state.Sueldo in step with it.
        state.Sueldo = pay.Sueldo();
        throw;
    }
    state.Sueldo = pay.Sueldo();
    writeLine(QStringLiteral("                            SUELDO LIQUIDO : $ ") + Money(net));
    writeLine(QString());
}

}  // namespace

// Two lines, the block's 24 and the footer make the 27 of the sheet.
void WriteEmployeeSheet(ProgramState& state, const LineWriter& writeLine) {
    writeLine(QString());
    writeLine(Heading);
    WriteEmployeeBlock(state, writeLine);
    writeLine(FooterLine);
}

void WriteListing(ProgramState& state, const LineWriter& writeLine, const ListingProgress& progress) {
    writeLine(QString());
    writeLine(Heading);
    // If the file is already at its end, the footer directly follows the heading.
    for (std::int64_t i = 0; !state.Archivo.AtEnd(); ++i) {
        state.Archivo.Seek(i);
        state.Archivo.ReadRecord(state.Empleado);
        WriteEmployeeBlock(state, writeLine);
        writeLine(Separator);
        // The index counts from 0, so after the first record progress is told 1.
        if (progress && !progress(i + 1)) return;
    }
    writeLine(FooterLine);
}

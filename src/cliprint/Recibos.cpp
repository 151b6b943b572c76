#include "cliprint/Recibos.h"

#include <ostream>
#include <vector>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "data/ProgramState.h"
#include "print/PaySlips.h"

int ImprimirRecibos(ProgramState& state, TPrinter& printer, const std::string& dataFile, const std::string& folder,
                    CommandFailures& failures, std::ostream& err) {
    std::vector<StoppedSlip> stopped;
    try {
        // The slips read the data file between the files they write: a
        // failure names the folder unless it carries its own path.
        failures.WorkingOn(folder);
        WritePaySlips(state, printer, folder, stopped, {}, [&] {
            // A command that fails makes nothing: the data file's close comes
            // before the folder takes its name.
            failures.WorkingOn(dataFile);
            state.Archivo.Close();
            failures.WorkingOn(folder);
        });
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    for (const StoppedSlip& slip : stopped)
        err << TerminalText("empleados: aviso: registro " + std::to_string(slip.record) +
                            ": el sueldo no se pudo calcular (" + slip.why + "); «" + slip.file +
                            "» queda como lo imprime \"Imprimir Empleado\", hasta ahí")
            << '\n';
    return ExitOk;
}

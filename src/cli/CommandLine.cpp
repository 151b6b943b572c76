#include "cli/CommandLine.h"

#include <optional>
#include <ostream>
#include "cli/Commands.h"
#include "data/RecordJournal.h"

#ifndef EMPLEADOS_VERSION
#define EMPLEADOS_VERSION "0"
#endif

namespace {

const char Usage[] =
    "Uso: empleados exportar DATOS.orv [SALIDA.csv]\n"
    "     empleados importar DATOS.orv ENTRADA.csv\n"
    "     empleados imprimir DATOS.orv (--pdf SALIDA.pdf | --impresora NOMBRE)\n"
    "                        [--fuente NOMBRE] [--tamaño PUNTOS]\n"
    "     empleados --help | --version\n"
    "Sin argumentos, empleados abre la ventana del programa.\n";

const char Help[] =
    "Programa para Control de Empleados: la ventana, y estas órdenes sobre el\n"
    "mismo archivo de empleados, sin ventana y sin pantalla.\n"
    "\n"
    "  empleados exportar DATOS.orv [SALIDA.csv]\n"
    "      Escribe el archivo como planilla CSV (UTF-8, separada por comas), una\n"
    "      fila por empleado en el orden del archivo: los doce campos con los\n"
    "      títulos del panel y las cifras de la hoja de sueldo (Sueldo Bruto,\n"
    "      I.R.P. (3,25%), DISSE (3%), B.P.S. (13%), Sueldo Líquido). Sin\n"
    "      SALIDA.csv, a la salida estándar.\n"
    "\n"
    "  empleados importar DATOS.orv ENTRADA.csv\n"
    "      Agrega al final del archivo los empleados de una planilla con las\n"
    "      mismas doce columnas (las del sueldo, si están, no se leen). Revisa\n"
    "      todas las filas antes de escribir: ante cualquier problema lo dice\n"
    "      como ENTRADA.csv:LÍNEA:COLUMNA: motivo y no agrega ninguno.\n"
    "\n"
    "  empleados imprimir DATOS.orv --pdf SALIDA.pdf\n"
    "  empleados imprimir DATOS.orv --impresora NOMBRE\n"
    "      Imprime el mismo documento que \"Imprimir todos los Empleados\", en\n"
    "      un archivo PDF o en una impresora del sistema.\n"
    "      --fuente NOMBRE   la letra (por omisión la de la ventana, MS Sans Serif)\n"
    "      --tamaño PUNTOS   su tamaño en puntos (por omisión 8)\n"
    "\n"
    "  empleados --help      muestra esta ayuda\n"
    "  empleados --version   muestra la versión\n"
    "\n"
    "Estado de salida: 0 si todo salió bien, 1 si algo falló, 2 si la orden\n"
    "está mal escrita. Más en man empleados.\n";

int UsageError(std::ostream& err, const std::string& why) {
    err << "empleados: " << why << '\n' << Usage;
    return ExitUsage;
}

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// A whole number of points, 1 to 999.
std::optional<int> Points(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int points = std::stoi(text);
    if (points < 1) return std::nullopt;
    return points;
}

int RunImprimir(const std::vector<std::string>& args, std::ostream& err) {
    std::optional<std::string> dataFile;
    PrintOptions options;
    bool pdf = false;
    bool printer = false;
    bool font = false;
    bool size = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (!IsOption(arg)) {
            if (dataFile) return UsageError(err, "sobra el argumento «" + arg + "»");
            dataFile = arg;
            continue;
        }
        // --opción VALOR or --opción=VALOR
        std::optional<std::string> value;
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // "--tamaño" as typed in a UTF-8 or a Latin-1 terminal, or without the ñ.
        const bool isSize = arg == "--tamaño" || arg == "--tama\xF1o" || arg == "--tamano";
        if (arg != "--pdf" && arg != "--impresora" && arg != "--fuente" && !isSize)
            return UsageError(err, "opción desconocida «" + arg + "»");
        if (!value) {
            if (i + 1 >= args.size()) return UsageError(err, "a la opción «" + arg + "» le falta su valor");
            value = args[++i];
        }
        bool& seen = arg == "--pdf" ? pdf : arg == "--impresora" ? printer : arg == "--fuente" ? font : size;
        if (seen) return UsageError(err, "la opción «" + arg + "» está repetida");
        seen = true;
        if (value->empty()) return UsageError(err, "la opción «" + arg + "» tiene un valor vacío");
        if (arg == "--pdf") {
            options.pdf = *value;
        } else if (arg == "--impresora") {
            options.printer = *value;
        } else if (arg == "--fuente") {
            options.font = *value;
        } else {
            const std::optional<int> points = Points(*value);
            if (!points)
                return UsageError(err, "«" + *value + "» no es un tamaño en puntos (un número entero de 1 a 999)");
            options.points = *points;
        }
    }
    if (!dataFile) return UsageError(err, "falta el archivo de empleados");
    if (pdf == printer) return UsageError(err, "imprimir necesita --pdf o --impresora (una de las dos)");
    return Imprimir(*dataFile, options, err);
}

}  // namespace

std::string VersionText() { return std::string("empleados ") + EMPLEADOS_VERSION; }

int ReportFailure(std::ostream& err, const std::string& file, const std::exception& failure) {
    err << "empleados: " << file << ": " << failure.what() << ".\n";
    return ExitFailed;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return UsageError(err, "falta la orden");
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << VersionText() << '\n' << Help;
            return ExitOk;
        }
    }
    const std::string& command = args[0];
    if (command == "--version" || command == "-V") {
        if (args.size() > 1) return UsageError(err, "sobra el argumento «" + args[1] + "»");
        out << VersionText() << '\n';
        return ExitOk;
    }
    // A change another run left unfinished and that cannot be applied is
    // set aside by whoever finds it; here that is said on standard error.
    struct NoticesToErr {
        explicit NoticesToErr(std::ostream& err)
            : previous(SetJournalNoticeSink(
                  [&err](const std::string& text) { err << "empleados: aviso: " << text << '\n'; })) {}
        ~NoticesToErr() { SetJournalNoticeSink(std::move(previous)); }
        JournalNoticeSink previous;
    } notices(err);
    if (command == "exportar" || command == "importar" || command == "imprimir") RetireOrphanedEntries();
    // Arguments of exportar and importar: files only.
    auto files = [&](std::size_t least, std::size_t most) -> std::optional<std::string> {
        for (std::size_t i = 1; i < args.size(); ++i)
            if (IsOption(args[i])) return "opción desconocida «" + args[i] + "»";
        if (args.size() - 1 < least) return std::string("faltan argumentos");
        if (args.size() - 1 > most) return "sobra el argumento «" + args[most + 1] + "»";
        return std::nullopt;
    };
    if (command == "exportar") {
        if (const auto why = files(1, 2)) return UsageError(err, *why);
        // "-", as no file, is standard output.
        const bool toFile = args.size() > 2 && args[2] != "-";
        return Exportar(args[1], toFile ? std::optional<std::string>(args[2]) : std::nullopt, err);
    }
    if (command == "importar") {
        if (const auto why = files(2, 2)) return UsageError(err, *why);
        return Importar(args[1], args[2], err);
    }
    if (command == "imprimir") return RunImprimir(args, err);
    return UsageError(err, (IsOption(command) ? "opción desconocida «" : "orden desconocida «") + command + "»");
}

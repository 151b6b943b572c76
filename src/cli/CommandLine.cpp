#include "cli/CommandLine.h"

#include <optional>
#include <ostream>
#include "cli/Commands.h"
#include "cli/FileMessages.h"
#include "cli/CerrarMes.h"
#include "cli/Meses.h"
#include "cli/Resumen.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/RecordJournal.h"

#ifndef EMPLEADOS_VERSION
#define EMPLEADOS_VERSION "0"
#endif

namespace {

const char Usage[] =
    "Uso: empleados exportar DATOS.orv [SALIDA.csv] [--separador S] [--decimal D] [--formato F]\n"
    "     empleados importar DATOS.orv ENTRADA.csv [--decimal D] [--formato F]\n"
    "     (SALIDA y ENTRADA también .xlsx u .ods; F: csv, xlsx u ods)\n"
    "     empleados imprimir DATOS.orv (--pdf SALIDA.pdf | --impresora NOMBRE)\n"
    "                        [--fuente NOMBRE] [--tamaño PUNTOS]\n"
    "     empleados imprimir DATOS.orv --recibos CARPETA [--fuente NOMBRE] [--tamaño PUNTOS]\n"
    "     empleados resumen DATOS.orv [SALIDA.csv | .xlsx | .ods | .pdf]\n"
    "     empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]\n"
    "     empleados meses DATOS.orv\n"
    "     empleados --help | --version\n"
    "Sin argumentos, empleados abre la ventana del programa.\n";

const char Help[] =
    "Programa para Control de Empleados: la ventana, y estas órdenes sobre el\n"
    "mismo archivo de empleados, sin ventana y sin pantalla.\n"
    "\n"
    "  empleados exportar DATOS.orv [SALIDA.csv]\n"
    "  empleados exportar DATOS.orv SALIDA.xlsx | SALIDA.ods\n"
    "      Escribe el archivo como planilla, una fila por empleado en el orden\n"
    "      del archivo: los doce campos con los títulos del panel y las cifras\n"
    "      de la hoja de sueldo (Sueldo Bruto, I.R.P. (3,25%), DISSE (3%),\n"
    "      B.P.S. (13%), Sueldo Líquido). Sin SALIDA, CSV a la salida estándar.\n"
    "      El CSV (UTF-8) sigue el idioma del sistema: en español, «;» entre\n"
    "      celdas y coma decimal; en otro, «,» y punto decimal.\n"
    "      --separador S     «,», «;» o «tab» entre las celdas del CSV\n"
    "      --decimal D       «.» o «,» como marca decimal del CSV\n"
    "      --formato F       csv, xlsx u ods, sea cual sea la extensión de SALIDA\n"
    "\n"
    "  empleados importar DATOS.orv ENTRADA.csv | ENTRADA.xlsx | ENTRADA.ods\n"
    "      Agrega al final del archivo (si no existe, lo crea) los empleados de\n"
    "      una planilla con las mismas doce columnas (las del sueldo, si están,\n"
    "      no se leen; de una .xlsx u .ods, la primera hoja). Del CSV reconoce\n"
    "      el separador por la fila de títulos, UTF-8 o Windows-1252, y la marca\n"
    "      decimal por sus números; un número que podría leerse de dos maneras\n"
    "      (1.234,50 o 7.125 con coma decimal) no se adivina: se rechaza. Revisa\n"
    "      todas las filas antes de escribir: ante cualquier problema lo dice\n"
    "      como ENTRADA.csv:LÍNEA:COLUMNA: motivo (ENTRADA.xlsx:H14: motivo en\n"
    "      una planilla) y no agrega ninguno. Las filas vacías no cuentan.\n"
    "      --decimal D       la marca decimal del CSV, cuando sus números no la dicen\n"
    "      --formato F       csv, xlsx u ods, sea cual sea la extensión de ENTRADA\n"
    "\n"
    "  empleados imprimir DATOS.orv --pdf SALIDA.pdf\n"
    "  empleados imprimir DATOS.orv --impresora NOMBRE\n"
    "      Imprime el mismo documento que \"Imprimir todos los Empleados\", en\n"
    "      un archivo PDF o en una impresora del sistema.\n"
    "      --fuente NOMBRE   la letra (por omisión la de la ventana, MS Sans Serif)\n"
    "      --tamaño PUNTOS   su tamaño en puntos (por omisión 8)\n"
    "\n"
    "  empleados imprimir DATOS.orv --recibos CARPETA\n"
    "      Un recibo por empleado: un PDF con el documento de \"Imprimir Empleado\",\n"
    "      llamado con el número de registro y el nombre (007 Ana Pérez.pdf),\n"
    "      en la carpeta nueva CARPETA, que aparece entera o no aparece.\n"
    "\n"
    "  empleados resumen DATOS.orv [SALIDA.csv | .xlsx | .ods | .pdf]\n"
    "      Los totales del mes: empleados, Sueldo Bruto, I.R.P., DISSE, B.P.S.,\n"
    "      los descuentos juntos, Adelantos Pedidos y Sueldo Líquido, sumas\n"
    "      exactas de las cifras tal como las imprime cada hoja. Un empleado\n"
    "      cuya hoja no las imprime con dos decimales queda fuera, nombrado.\n"
    "      Sin SALIDA, una tabla; el CSV sigue las reglas de exportar.\n"
    "\n"
    "  empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]\n"
    "      Guarda el mes en NOMBRE-meses/AAAA-MM junto al archivo (copia del\n"
    "      archivo, planilla.pdf, resumen.csv y .pdf, recibos/, SHA256SUMS) y\n"
    "      pone en 0 horas y adelantos para el mes siguiente (salvo con\n"
    "      --sin-nuevo-mes). Un mes ya guardado no se guarda otra vez.\n"
    "\n"
    "  empleados meses DATOS.orv\n"
    "      Los meses guardados, con sus totales, y si están íntegros.\n"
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

// "--opción=VALOR": the value, and the option cut to its name; none without "=".
std::optional<std::string> SplitValue(std::string& arg) {
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::string value = arg.substr(equals + 1);
    arg.resize(equals);
    return value;
}

// A whole number of points, 1 to 999.
std::optional<int> Points(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int points = std::stoi(text);
    if (points < 1) return std::nullopt;
    return points;
}

int RunImprimir(const std::vector<std::string>& args, std::ostream& err, const PrintingCommand& imprimir) {
    std::optional<std::string> dataFile;
    PrintOptions options;
    bool pdf = false;
    bool printer = false;
    bool slips = false;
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
        std::optional<std::string> value = SplitValue(arg);
        // "--tamaño" as typed in a UTF-8 or a Latin-1 terminal, or without the ñ.
        const bool isSize = arg == "--tamaño" || arg == "--tama\xF1o" || arg == "--tamano";
        if (arg != "--pdf" && arg != "--impresora" && arg != "--recibos" && arg != "--fuente" && !isSize)
            return UsageError(err, "opción desconocida «" + arg + "»");
        if (!value) {
            if (i + 1 >= args.size()) return UsageError(err, "a la opción «" + arg + "» le falta su valor");
            value = args[++i];
        }
        bool& seen = arg == "--pdf"         ? pdf
                     : arg == "--impresora" ? printer
                     : arg == "--recibos"   ? slips
                     : arg == "--fuente"    ? font
                                            : size;
        if (seen) return UsageError(err, "la opción «" + arg + "» está repetida");
        seen = true;
        if (value->empty()) return UsageError(err, "la opción «" + arg + "» tiene un valor vacío");
        if (arg == "--pdf") {
            options.pdf = *value;
        } else if (arg == "--impresora") {
            options.printer = *value;
        } else if (arg == "--recibos") {
            options.folder = *value;
            options.document = PrintedDocument::Slips;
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
    if (slips && (pdf || printer)) return UsageError(err, "--recibos no va con --pdf ni con --impresora");
    if (!slips && pdf == printer) return UsageError(err, "imprimir necesita --pdf o --impresora (una de las dos)");
    if (!imprimir) {
        err << "empleados: imprimir no está disponible en este programa\n";
        return ExitFailed;
    }
    return imprimir(*dataFile, options, err);
}

// exportar and importar: their files, then --separador, --decimal, --formato.
int RunSheetCommand(const std::vector<std::string>& args, std::ostream& err) {
    const bool exporting = args[0] == "exportar";
    std::vector<std::string> files;
    std::optional<char> separator;
    std::optional<char> decimal;
    std::optional<SheetFormat> format;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (!IsOption(arg)) {
            files.push_back(arg);
            continue;
        }
        std::optional<std::string> value = SplitValue(arg);
        if (arg != "--decimal" && arg != "--formato" && !(exporting && arg == "--separador"))
            return UsageError(err, "opción desconocida «" + arg + "»");
        if (!value) {
            if (i + 1 >= args.size()) return UsageError(err, "a la opción «" + arg + "» le falta su valor");
            value = args[++i];
        }
        if (arg == "--separador") {
            if (separator) return UsageError(err, "la opción «--separador» está repetida");
            separator = SeparatorNamed(*value);
            if (!separator) return UsageError(err, "«" + *value + "» no es un separador: «,», «;» o «tab»");
        } else if (arg == "--decimal") {
            if (decimal) return UsageError(err, "la opción «--decimal» está repetida");
            decimal = DecimalNamed(*value);
            if (!decimal) return UsageError(err, "«" + *value + "» no es una marca decimal: «.» o «,»");
        } else {
            if (format) return UsageError(err, "la opción «--formato» está repetida");
            format = SheetFormatNamed(*value);
            if (!format) return UsageError(err, "«" + *value + "» no es un formato: csv, xlsx u ods");
        }
    }
    if (files.size() < (exporting ? 1u : 2u)) return UsageError(err, "faltan argumentos");
    if (files.size() > 2) return UsageError(err, "sobra el argumento «" + files[2] + "»");

    if (!exporting) {
        ImportOptions options;
        options.decimal = decimal;
        options.format = format;
        return Importar(files[0], files[1], err, options);
    }
    // "-", as no file, is standard output.
    const bool toFile = files.size() > 1 && files[1] != "-";
    ExportOptions options;
    options.format = format ? *format : toFile ? SheetFormatOfPath(files[1]) : SheetFormat::Csv;
    if (options.format != SheetFormat::Csv) {
        if (!toFile) return UsageError(err, "una planilla .xlsx u .ods se escribe en un archivo: falta SALIDA");
        if (separator || decimal) return UsageError(err, "--separador y --decimal son del formato CSV");
    }
    // The locale's dialect, with what the options change.
    CsvDialect dialect = LocaleDialect();
    if (separator) {
        dialect.separator = *separator;
        if (*separator == ',' && !decimal) dialect.decimal = '.';
    }
    if (decimal) {
        dialect.decimal = *decimal;
        if (*decimal == ',' && !separator && dialect.separator == ',') dialect.separator = ';';
    }
    if (dialect.separator == ',' && dialect.decimal == ',')
        return UsageError(err, "con «,» entre celdas la marca decimal no puede ser también «,»");
    options.dialect = dialect;
    return Exportar(files[0], toFile ? std::optional<std::string>(files[1]) : std::nullopt, err, options);
}

}  // namespace

std::string VersionText() { return std::string("empleados ") + EMPLEADOS_VERSION; }

int ReportFailure(std::ostream& err, const std::string& file, const std::exception& failure) {
    std::string message = "empleados: " + file + ": " + failure.what() + ".";
    if (const auto* io = dynamic_cast<const EInOutError*>(&failure)) {
        const std::string cause = CauseOfFailure(*io);
        if (!cause.empty()) message += " " + cause;
    }
    err << TerminalText(message) << '\n';
    return ExitFailed;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const PrintingCommand& imprimir) {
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
    if (command == "exportar" || command == "importar" || command == "imprimir" || command == "resumen" ||
        command == "cerrar-mes" || command == "meses")
        RetireOrphanedEntries();
    if (command == "cerrar-mes") return RunCerrarMes(args, out, err, imprimir);
    if (command == "meses") return RunMeses(args, out, err);
    if (command == "resumen") return RunResumen(args, out, err, imprimir);
    if (command == "exportar" || command == "importar") return RunSheetCommand(args, err);
    if (command == "imprimir") return RunImprimir(args, err, imprimir);
    return UsageError(err, (IsOption(command) ? "opción desconocida «" : "orden desconocida «") + command + "»");
}

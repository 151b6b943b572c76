/*
 * Turns the command line's arguments into a call of one command and its result into an exit
 * status. RunCommandLine calls Dispatch, which answers --help and --version itself and otherwise
 * finds the command in CommandTable, lets Parse sort the arguments into a Given, and calls the
 * entry's run function. That function checks what the table cannot express, such as options that
 * exclude each other, fills the options structure and calls the command proper. The same table
 * feeds the usage and the help. Wrong usage is reported through UsageError, before the command
 * itself is called.
 */
#include "cli/CommandLine.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <ostream>
#include "cli/Buscar.h"
#include "cli/CerrarMes.h"
#include "cli/Commands.h"
#include "cli/FileMessages.h"
#include "cli/Meses.h"
#include "cli/Resumen.h"
#include "cli/TerminalText.h"
#include "data/Errors.h"
#include "data/RecordJournal.h"

#ifndef EMPLEADOS_VERSION
// Used when the build defines no version; --version then prints "empleados 0".
#define EMPLEADOS_VERSION "0"
#endif

namespace {

// One option of a command: its names (the first is the one kept; the
// others are the ways a terminal may type it), its value's name (none for a
// flag, which is given alone) and its line of --help.
struct CommandOption {
    // Must hold at least one name, since names[0] is read without a check.
    std::vector<std::string_view> names;
    std::string_view value;
    // Left empty, it keeps the option out of the list in --help while Parse still accepts it, as
    // with --pdf, which the command's own paragraph explains.
    std::string_view help;
    // The default lets the table's entries for options with a value stop after the help text.
    bool flag = false;
};

// What a command was given: its files and its options' values, each under
// the option's first name.
struct Given {
    // In the order typed. The run functions take files[0] as the data file, and may index up to
    // minFiles - 1 without a check because Parse has counted them.
    std::vector<std::string> files;
    // The names are views of the table's literals, not of the arguments, so they stay valid
    // however long this object lives.
    std::vector<std::pair<std::string_view, std::string>> options;

    // Null means the option was not given; a flag that was given yields a pointer to an empty
    // string, so test the pointer and not the text. Ask by the option's first name: "--tamaño"
    // also finds a value typed after "--tamano". The pointer is good only until options grows.
    const std::string* Option(std::string_view name) const {
        for (const auto& [option, value] : options)
            if (option == name) return &value;
        return nullptr;
    }
};

using CommandRun = int (*)(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand& imprimir);

// A command of the command line: the dispatch, the usage and --help all come
// from this table, so a new command is one entry and its function.
struct Command {
    std::string_view name;
    // Each line must end with a newline, the last one included, because UsageText finds the end of
    // a line by it.
    std::string_view usage;  // its lines of the usage, without the indentation
    std::string_view help;   // its paragraph of --help, before its options
    std::vector<CommandOption> options;
    // Both limits are inclusive and count files only, not the command's name or its options.
    std::size_t minFiles;
    std::size_t maxFiles;
    std::string_view missingFiles;  // the complaint when fewer files are given
    CommandRun run;
};

// Declared ahead of the table because it stores their addresses, while their bodies need
// UsageError, whose text is built from the table.
int RunExportar(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand&);
int RunImportar(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand&);
int RunImprimir(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand& imprimir);
int RunBuscar(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand&);
int RunResumen(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand& imprimir);
int RunCerrarMes(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand& imprimir);
int RunMeses(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand&);

const std::vector<Command>& CommandTable() {
    // Built at the first call and kept until the program ends. Parse's option pointers and the
    // names stored in Given point into it or its literals, so it must not become a temporary.
    static const std::vector<Command> table = {
        {"exportar",
         "empleados exportar DATOS.orv [SALIDA.csv] [--separador S] [--decimal D] [--formato F]\n",
         "  empleados exportar DATOS.orv [SALIDA.csv]\n"
         "  empleados exportar DATOS.orv SALIDA.xlsx | SALIDA.ods\n"
         "      Escribe el archivo como planilla, una fila por empleado en el orden\n"
         "      del archivo: los doce campos con los títulos del panel y las cifras\n"
         "      de la hoja de sueldo (Sueldo Bruto, I.R.P. (3,25%), DISSE (3%),\n"
         "      B.P.S. (13%), Sueldo Líquido). Sin SALIDA, CSV a la salida estándar.\n"
         "      El CSV (UTF-8) sigue el idioma del sistema: en español, «;» entre\n"
         "      celdas y coma decimal; en otro, «,» y punto decimal.\n",
         {{{"--separador"}, "S", "«,», «;» o «tab» entre las celdas del CSV"},
          {{"--decimal"}, "D", "«.» o «,» como marca decimal del CSV"},
          {{"--formato"}, "F", "csv, xlsx u ods, sea cual sea la extensión de SALIDA"}},
         1,
         2,
         "faltan argumentos",
         RunExportar},
        {"importar",
         "empleados importar DATOS.orv ENTRADA.csv [--decimal D] [--formato F]\n"
         "(SALIDA y ENTRADA también .xlsx u .ods; F: csv, xlsx u ods)\n",
         "  empleados importar DATOS.orv ENTRADA.csv | ENTRADA.xlsx | ENTRADA.ods\n"
         "      Agrega al final del archivo (si no existe, lo crea) los empleados de\n"
         "      una planilla con las mismas doce columnas (las del sueldo, si están,\n"
         "      no se leen; de una .xlsx u .ods, la primera hoja). Del CSV reconoce\n"
         "      el separador por la fila de títulos, UTF-8 o Windows-1252, y la marca\n"
         "      decimal por sus números; un número que podría leerse de dos maneras\n"
         "      (1.234,50 o 7.125 con coma decimal) no se adivina: se rechaza. Revisa\n"
         "      todas las filas antes de escribir: ante cualquier problema lo dice\n"
         "      como ENTRADA.csv:LÍNEA:COLUMNA: motivo (ENTRADA.xlsx:H14: motivo en\n"
         "      una planilla) y no agrega ninguno. Las filas vacías no cuentan.\n",
         {{{"--decimal"}, "D", "la marca decimal del CSV, cuando sus números no la dicen"},
          {{"--formato"}, "F", "csv, xlsx u ods, sea cual sea la extensión de ENTRADA"}},
         2,
         2,
         "faltan argumentos",
         RunImportar},
        {"imprimir",
         "empleados imprimir DATOS.orv (--pdf SALIDA.pdf | --impresora NOMBRE)\n"
         "                   [--fuente NOMBRE] [--tamaño PUNTOS]\n"
         "empleados imprimir DATOS.orv --recibos CARPETA [--fuente NOMBRE] [--tamaño PUNTOS]\n",
         "  empleados imprimir DATOS.orv --pdf SALIDA.pdf\n"
         "  empleados imprimir DATOS.orv --impresora NOMBRE\n"
         "      Imprime el mismo documento que \"Imprimir todos los Empleados\", en\n"
         "      un archivo PDF o en una impresora del sistema.\n"
         "  empleados imprimir DATOS.orv --recibos CARPETA\n"
         "      Un recibo por empleado: un PDF con el documento de \"Imprimir Empleado\",\n"
         "      llamado con el número de registro y el nombre (007 Ana Pérez.pdf),\n"
         "      en la carpeta nueva CARPETA, que aparece entera o no aparece.\n",
         {{{"--pdf"}, "SALIDA.pdf", ""},
          {{"--impresora"}, "NOMBRE", ""},
          {{"--recibos"}, "CARPETA", ""},
          {{"--fuente"}, "NOMBRE", "la letra (por omisión la de la ventana, MS Sans Serif)"},
          // As typed in a UTF-8 or a Latin-1 terminal, or without the ñ.
          {{"--tamaño", "--tama\xF1o", "--tamano"}, "PUNTOS", "su tamaño en puntos (por omisión 8)"}},
         1,
         1,
         "falta el archivo de empleados",
         RunImprimir},
        {"buscar",
         "empleados buscar DATOS.orv TEXTO\n",
         "  empleados buscar DATOS.orv TEXTO\n"
         "      Muestra, como tabla, los empleados cuyo nombre o cédula contiene\n"
         "      TEXTO (Nº, Nombre, Cédula, Cargo y el Sueldo Líquido de la hoja de\n"
         "      sueldo), en el orden del archivo. No distingue mayúsculas, acentos\n"
         "      ni espacios repetidos («perez» encuentra «Juan  Pérez»); en la cédula\n"
         "      no cuentan puntos ni guiones («1234» encuentra «1.234.567-8»). Un\n"
         "      TEXTO vacío los muestra a todos. Como grep, sale con 0 si encontró\n"
         "      alguno, 1 si ninguno y 2 ante un problema.\n",
         {},
         2,
         2,
         "faltan argumentos",
         RunBuscar},
        {"resumen",
         "empleados resumen DATOS.orv [SALIDA.csv | .xlsx | .ods | .pdf] [--separador S] [--decimal D]\n",
         "  empleados resumen DATOS.orv [SALIDA.csv | .xlsx | .ods | .pdf]\n"
         "      Los totales del mes: empleados, Sueldo Bruto, I.R.P., DISSE, B.P.S.,\n"
         "      los descuentos juntos, Adelantos Pedidos y Sueldo Líquido, sumas\n"
         "      exactas de las cifras tal como las imprime cada hoja. Un empleado\n"
         "      cuya hoja no las imprime con dos decimales queda fuera, nombrado.\n"
         "      Sin SALIDA, una tabla; el CSV sigue las reglas de exportar.\n",
         {{{"--separador"}, "S", "«,», «;» o «tab» entre las celdas del CSV"},
          {{"--decimal"}, "D", "«.» o «,» como marca decimal del CSV"}},
         1,
         2,
         "falta el archivo de empleados",
         RunResumen},
        {"cerrar-mes",
         "empleados cerrar-mes DATOS.orv AAAA-MM [--sin-nuevo-mes]\n",
         "  empleados cerrar-mes DATOS.orv AAAA-MM\n"
         "      Guarda el mes en NOMBRE-meses/AAAA-MM junto al archivo (copia del\n"
         "      archivo, planilla.pdf, resumen.csv y .pdf, recibos/, SHA256SUMS) y\n"
         "      pone en 0 horas y adelantos para el mes siguiente. Un mes ya\n"
         "      guardado no se guarda otra vez.\n",
         {{{"--sin-nuevo-mes"}, "", "guarda el mes sin poner en 0 horas ni adelantos", true}},
         2,
         2,
         "faltan argumentos",
         RunCerrarMes},
        {"meses",
         "empleados meses DATOS.orv\n",
         "  empleados meses DATOS.orv\n"
         "      Los meses guardados, con sus totales, y si están íntegros.\n",
         {},
         1,
         1,
         "falta el archivo de empleados",
         RunMeses},
    };
    return table;
}

// The characters of a UTF-8 text, for the columns of --help.
std::size_t Width(std::string_view text) {
    // Counts the bytes that start a character, skipping UTF-8 continuation bytes (10xxxxxx).
    // "--tamaño" has 9 bytes but a width of 8, so the help columns stay aligned.
    std::size_t width = 0;
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

// Joins the usage lines of all commands in table order. The first line gets "Uso: " and the later
// ones five blanks, the same width, so the commands line up under each other.
std::string UsageText() {
    std::string text;
    const auto add = [&](std::string_view lines) {
        // Copies one line per turn, its newline included, and goes on just after it. A text
        // without a final newline would break this: npos + 1 wraps to 0 and the loop would start
        // over.
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = lines.find('\n', at);
            text += text.empty() ? "Uso: " : "     ";
            text += lines.substr(at, end - at + 1);
            at = end + 1;
        }
    };
    for (const Command& command : CommandTable()) add(command.usage);
    add("empleados --help | --version\n");
    return text + "Sin argumentos, empleados abre la ventana del programa.\n";
}

// The options with a help line, as "      --decimal D       its help".
std::string HelpText() {
    // Opens with the general description; the command paragraphs follow in table order, each with
    // the options that have a help line, and the exit statuses come last.
    std::string text =
        "Programa para Control de Empleados: la ventana, y estas órdenes sobre el\n"
        "mismo archivo de empleados, sin ventana y sin pantalla.\n"
        "\n";
    for (const Command& command : CommandTable()) {
        text += command.help;
        for (const CommandOption& option : command.options) {
            if (option.help.empty()) continue;
            std::string shown = std::string(option.names[0]);
            if (!option.flag) {
                shown += ' ';
                shown += option.value;
            }
            // Pads the name and value to 18 columns: "--decimal D" is 11 wide and gets 7 blanks,
            // "--tamaño PUNTOS" is 15 and gets 3. Text of 18 columns or more still gets one blank,
            // which also keeps the unsigned subtraction from wrapping.
            shown.append(Width(shown) < 18 ? 18 - Width(shown) : 1, ' ');
            text += "      " + shown + std::string(option.help) + "\n";
        }
        text += "\n";
    }
    return text +
           "  empleados --help      muestra esta ayuda\n"
           "  empleados --version   muestra la versión\n"
           "\n"
           "Estado de salida: 0 si todo salió bien, 1 si algo falló, 2 si la orden\n"
           "está mal escrita. Más en man empleados.\n";
}

// Writes the complaint with the full usage under it and returns ExitUsage, so that a caller can
// report and leave in one statement.
int UsageError(std::ostream& err, const std::string& why) {
    err << "empleados: " << why << '\n' << UsageText();
    return ExitUsage;
}

// A lone "-" is not an option: it counts as a file, which exportar and resumen read as standard
// output.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// "--opción=VALOR": the value, and the option cut to its name; none without "=".
std::optional<std::string> SplitValue(std::string& arg) {
    // Cuts at the first "=", so "--pdf=a=b.pdf" gives the value "a=b.pdf". "--pdf=" gives an empty
    // value, not none, and Parse can tell it from an option whose value is the next argument.
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::string value = arg.substr(equals + 1);
    // The value has to be copied out first, since this drops it from arg.
    arg.resize(equals);
    return value;
}

// Matches the whole name against each spelling; abbreviations are not accepted. Null when the
// command has no such option, even if another command does.
const CommandOption* OptionNamed(const Command& command, std::string_view name) {
    for (const CommandOption& option : command.options)
        for (const std::string_view n : option.names)
            if (n == name) return &option;
    return nullptr;
}

// The command's files and options (--opción VALOR or --opción=VALOR), or
// the usage error.
std::optional<int> Parse(const Command& command, const std::vector<std::string>& args, Given& given,
                         std::ostream& err) {
    // Starts at 1 because args[0] is the command's name. Files and options may come in any order.
    // Returns nullopt when all is well, or the exit status once the error has been written.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A copy, because SplitValue shortens it to the option's name.
        std::string arg = args[i];
        if (!IsOption(arg)) {
            // Tested before adding, so files never holds more than maxFiles.
            if (given.files.size() == command.maxFiles) return UsageError(err, "sobra el argumento «" + arg + "»");
            given.files.push_back(arg);
            continue;
        }
        std::optional<std::string> value = SplitValue(arg);
        const CommandOption* option = OptionNamed(command, arg);
        if (!option) return UsageError(err, "opción desconocida «" + arg + "»");
        if (option->flag) {
            // "--sin-nuevo-mes=" is refused too: the optional is set even though its text is
            // empty.
            if (value) return UsageError(err, "la opción «" + arg + "» no lleva valor");
            if (given.Option(option->names[0])) return UsageError(err, "la opción «" + arg + "» está repetida");
            // The empty string only marks the flag as present.
            given.options.emplace_back(option->names[0], std::string());
            continue;
        }
        if (!value) {
            // The next argument is taken as the value whatever it looks like: in "--pdf -x", "-x"
            // is the file name. Advancing i keeps the loop from reading it again as a file or an
            // option.
            if (i + 1 >= args.size()) return UsageError(err, "a la opción «" + arg + "» le falta su valor");
            value = args[++i];
        }
        // Compared by first name, so "--tamaño 8 --tamano 9" counts as a repetition.
        if (given.Option(option->names[0])) return UsageError(err, "la opción «" + arg + "» está repetida");
        // Holds for both ways of writing a value, "--pdf=" and "--pdf" followed by an empty
        // argument.
        if (value->empty()) return UsageError(err, "la opción «" + arg + "» tiene un valor vacío");
        given.options.emplace_back(option->names[0], std::move(*value));
    }
    // Too few files can be known only after the last argument, unlike too many.
    if (given.files.size() < command.minFiles) return UsageError(err, std::string(command.missingFiles));
    return std::nullopt;
}

// A whole number of points, 1 to 999.
std::optional<int> Points(const std::string& text) {
    // At most three digits and nothing else, so stoi can neither throw nor overflow; signs, blanks
    // and decimals are refused. "012" gives 12.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int points = std::stoi(text);
    // Refuses "0", "00" and "000", which pass the test above.
    if (points < 1) return std::nullopt;
    return points;
}

// Checks the combination of options before asking whether printing is available, so a badly
// written command gets ExitUsage in either case.
int RunImprimir(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand& imprimir) {
    PrintOptions options;
    const std::string* pdf = given.Option("--pdf");
    const std::string* printer = given.Option("--impresora");
    const std::string* slips = given.Option("--recibos");
    if (slips && (pdf || printer)) return UsageError(err, "--recibos no va con --pdf ni con --impresora");
    // The two negations are equal when both options are given or when neither is; exactly one is
    // needed unless slips are asked for.
    if (!slips && !pdf == !printer) return UsageError(err, "imprimir necesita --pdf o --impresora (una de las dos)");
    if (pdf) options.pdf = *pdf;
    if (printer) options.printer = *printer;
    if (slips) {
        options.folder = *slips;
        options.document = PrintedDocument::Slips;
    }
    // Without --fuente or --tamaño, the defaults of PrintOptions stand.
    if (const std::string* font = given.Option("--fuente")) options.font = *font;
    if (const std::string* size = given.Option("--tamaño")) {
        const std::optional<int> points = Points(*size);
        if (!points) return UsageError(err, "«" + *size + "» no es un tamaño en puntos (un número entero de 1 a 999)");
        options.points = *points;
    }
    // An empty printing command means that the caller offers none; calling it would throw.
    if (!imprimir) {
        err << "empleados: imprimir no está disponible en este programa\n";
        return ExitFailed;
    }
    return imprimir(given.files[0], options, err);
}

// --separador, --decimal and --formato, of exportar, importar and resumen
// (each reads those its entry offers).
struct SheetOptions {
    // An empty member means that the option was not given, which leaves the choice to the command.
    std::optional<char> separator;
    std::optional<char> decimal;
    std::optional<SheetFormat> format;
};

// Translates the values that are present and leaves the other members empty. Returns nullopt to go
// on, or the status of the usage error for the caller to return at once.
std::optional<int> ReadSheetOptions(const Given& given, SheetOptions& options, std::ostream& err) {
    if (const std::string* value = given.Option("--separador")) {
        options.separator = SeparatorNamed(*value);
        if (!options.separator) return UsageError(err, "«" + *value + "» no es un separador: «,», «;» o «tab»");
    }
    if (const std::string* value = given.Option("--decimal")) {
        options.decimal = DecimalNamed(*value);
        if (!options.decimal) return UsageError(err, "«" + *value + "» no es una marca decimal: «.» o «,»");
    }
    if (const std::string* value = given.Option("--formato")) {
        options.format = SheetFormatNamed(*value);
        if (!options.format) return UsageError(err, "«" + *value + "» no es un formato: csv, xlsx u ods");
    }
    return std::nullopt;
}

// The table gives importar no --separador, so Parse has already refused it and sheet.separator is
// empty here.
int RunImportar(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand&) {
    SheetOptions sheet;
    if (const std::optional<int> usage = ReadSheetOptions(given, sheet, err)) return *usage;
    ImportOptions options;
    options.decimal = sheet.decimal;
    options.format = sheet.format;
    return Importar(given.files[0], given.files[1], err, options);
}

int RunExportar(const Given& given, std::ostream&, std::ostream& err, const PrintingCommand&) {
    SheetOptions sheet;
    if (const std::optional<int> usage = ReadSheetOptions(given, sheet, err)) return *usage;
    const std::optional<char>& separator = sheet.separator;
    const std::optional<char>& decimal = sheet.decimal;
    // "-", as no file, is standard output.
    const bool toFile = given.files.size() > 1 && given.files[1] != "-";
    ExportOptions options;
    // --formato wins over the extension, so "exportar d.orv s.csv --formato xlsx" writes xlsx into
    // s.csv. Without it the extension decides, and standard output gets CSV.
    options.format = sheet.format ? *sheet.format : toFile ? SheetFormatOfPath(given.files[1]) : SheetFormat::Csv;
    if (options.format != SheetFormat::Csv) {
        // Reached only through --formato, as standard output is CSV by default.
        if (!toFile) return UsageError(err, "una planilla .xlsx u .ods se escribe en un archivo: falta SALIDA");
        // Refused rather than ignored, so that nobody believes the option had an effect.
        if (separator || decimal) return UsageError(err, "--separador y --decimal son del formato CSV");
    }
    const std::optional<CsvDialect> dialect = ChosenDialect(separator, decimal);
    // Two commas would make a decimal mark look like the end of a cell.
    if (!dialect) return UsageError(err, "con «,» entre celdas la marca decimal no puede ser también «,»");
    options.dialect = *dialect;
    // nullopt stands for standard output; the name "-" is not passed on as a file.
    return Exportar(given.files[0], toFile ? std::optional<std::string>(given.files[1]) : std::nullopt, err, options);
}

// Returns Buscar's status as it is, so here 1 can mean that no employee matched and not that
// something failed.
int RunBuscar(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand&) {
    return Buscar(given.files[0], given.files[1], out, err);
}

// Ignores case for ASCII letters only, without depending on the locale: "Mayo.PDF" counts as a
// PDF.
bool EndsWithPdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".pdf";
}

// Three outcomes: a table on standard output when there is no output file, a sheet in the format
// of the file's extension, or a PDF page made by the printing command.
int RunResumen(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand& imprimir) {
    SheetOptions sheet;
    if (const std::optional<int> usage = ReadSheetOptions(given, sheet, err)) return *usage;
    const std::optional<char>& separator = sheet.separator;
    const std::string& dataFile = given.files[0];
    // "-", as no file, is standard output.
    const std::optional<std::string> output =
        given.files.size() > 1 && given.files[1] != "-" ? std::optional<std::string>(given.files[1]) : std::nullopt;
    // Must be tested before format is relied on: PDF is not one of the sheet formats, so for such
    // a path format says nothing useful.
    const bool pdf = output && EndsWithPdf(*output);
    const SheetFormat format = output ? SheetFormatOfPath(*output) : SheetFormat::Csv;
    // Without an output file the result is a table, not CSV, so the two CSV options are refused
    // there as well.
    if ((separator || sheet.decimal) && (!output || pdf || format != SheetFormat::Csv))
        return UsageError(err, "--separador y --decimal son del formato CSV");
    // exportar's rules.
    const std::optional<CsvDialect> dialect = ChosenDialect(separator, sheet.decimal);
    if (!dialect) return UsageError(err, "con «,» entre celdas la marca decimal no puede ser también «,»");
    // Needs no printing command, so it works also where none is offered; only the PDF depends on
    // it.
    if (!pdf) return Resumen(dataFile, output, format, *dialect, out, err);
    if (!imprimir) {
        err << "empleados: el resumen en PDF no está disponible en este programa\n";
        return ExitFailed;
    }
    PrintOptions options;
    options.pdf = *output;
    options.document = PrintedDocument::Totals;
    return imprimir(dataFile, options, err);
}

int RunCerrarMes(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand& imprimir) {
    const std::string& month = given.files[1];
    // Checked here because a malformed month is an error of usage, with its own status, while
    // failures inside CerrarMes return ExitFailed.
    if (!IsMonthName(month)) return UsageError(err, "«" + month + "» no es un mes: AAAA-MM, como 2026-12");
    // The flag is negative and the parameter positive: a null pointer, the flag not given, means
    // that the next month is started.
    return CerrarMes(given.files[0], month, !given.Option("--sin-nuevo-mes"), out, err, imprimir);
}

int RunMeses(const Given& given, std::ostream& out, std::ostream& err, const PrintingCommand&) {
    return Meses(given.files[0], out, err);
}

}  // namespace

std::string VersionText() { return std::string("empleados ") + EMPLEADOS_VERSION; }

// Used for failures of any command: the file, the exception's text and a full stop, then the cause
// when there is one. Returns ExitFailed so that a caller can report and return together.
int ReportFailure(std::ostream& err, const std::string& file, const std::exception& failure) {
    std::string message = "empleados: " + file + ": " + failure.what() + ".";
    // Only an input/output error carries what CauseOfFailure needs; other exceptions are reported
    // by their text alone.
    if (const auto* io = dynamic_cast<const EInOutError*>(&failure)) {
        const std::string cause = CauseOfFailure(*io);
        if (!cause.empty()) message += " " + cause;
    }
    // The whole line passes through TerminalText, file name and exception text included; the
    // newline is added afterwards.
    err << TerminalText(message) << '\n';
    return ExitFailed;
}

namespace {

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const PrintingCommand& imprimir) {
    // Reached only when called with an empty list; main opens the window when there are no
    // arguments.
    if (args.empty()) return UsageError(err, "falta la orden");
    // Looks at all arguments before the command is even recognised, so "importar a.orv --help"
    // shows the help and touches no file. It also wins where it stands in the place of a value, as
    // in "--pdf --help".
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << VersionText() << '\n' << HelpText();
            return ExitOk;
        }
    }
    const std::string& command = args[0];
    if (command == "--version" || command == "-V") {
        // --version takes no company, unlike --help.
        if (args.size() > 1) return UsageError(err, "sobra el argumento «" + args[1] + "»");
        out << VersionText() << '\n';
        return ExitOk;
    }
    // A change another run left unfinished and that cannot be applied is
    // set aside by whoever finds it; here that is said on standard error.
    struct NoticesToErr {
        // Installs the new sink and keeps the one it replaces. The sink holds a reference to err,
        // so it must not stay installed after this call.
        explicit NoticesToErr(std::ostream& err)
            : previous(SetJournalNoticeSink(
                  [&err](const std::string& text) { err << "empleados: aviso: " << text << '\n'; })) {}
        // Runs on each way out of Dispatch, exceptions included, and puts the earlier sink back.
        ~NoticesToErr() { SetJournalNoticeSink(std::move(previous)); }
        JournalNoticeSink previous;
    } notices(err);
    // A linear search by exact name. The notices object above already exists, so notices from the
    // retiring of entries and from the command itself both reach err.
    for (const Command& entry : CommandTable()) {
        if (entry.name != command) continue;
        Given given;
        // Parsed before anything on disk is touched: a mistyped command leaves the journal entries
        // as they are.
        if (const std::optional<int> usage = Parse(entry, args, given, err)) return *usage;
        // Every command works on a data file: an entry another run left in
        // its journal's folder is retired first.
        RetireOrphanedEntries();
        return entry.run(given, out, err, imprimir);
    }
    // No entry matched. The wording depends on whether the first argument looks like an option,
    // such as "--pdf" typed before the command.
    return UsageError(err, (IsOption(command) ? "opción desconocida «" : "orden desconocida «") + command + "»");
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const PrintingCommand& imprimir) {
    const int status = Dispatch(args, out, err, imprimir);
    // What a command prints (a table, the totals, the help) is its result: a
    // full disk or a closed pipe under it is a failure, never a success.
    out.flush();
    // Only a success is turned into a failure. Any other status is kept, so buscar's "none
    // matched" and a usage error still reach the caller unchanged.
    if (status == ExitOk && !out) {
        err << "empleados: (salida estándar): no se pudo escribir.\n";
        return ExitFailed;
    }
    return status;
}

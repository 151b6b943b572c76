// The command line itself: help, version, and what is not ours.
#include "CliFixture.h"

namespace {

class CommandLineTest : public CliFixture {};

TEST_F(CommandLineTest, HelpAndVersionInSpanishOnStandardOutput) {
    // Help wins wherever it stands. The last case names a file this test never creates and gives
    // no output option, which without --help would be a mistake with status 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"exportar", "--help"}, {"imprimir", "x.orv", "--help"}}) {
        const Run run = Command(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (const char* part : {"empleados 1.0.0\n", "empleados exportar DATOS.orv [SALIDA.csv]",
                                 "empleados importar DATOS.orv ENTRADA.csv", "--pdf SALIDA.pdf", "--impresora NOMBRE",
                                 "--fuente NOMBRE", "--tamaño PUNTOS", "Estado de salida"})
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    const Run version = Command({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so the version must come without the help text that follows
    // the same line under --help.
    EXPECT_EQ(version.out, "empleados 1.0.0\n");
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
    const std::string data = Path("nomina.orv");
    // An empty file is a valid data file with no employees, so resumen and meses get as far as
    // writing their output.
    WriteBytes(data, "");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"resumen", data}, {"meses", data}}) {
        // A stream that refuses every write, as a full disk does.
        std::ostringstream out, err;
        // With badbit set every write to this stream fails, while the error stream still works and
        // can carry the message.
        out.setstate(std::ios::badbit);
        // Called directly because Command makes its own streams, which cannot be broken
        // beforehand.
        EXPECT_EQ(RunCommandLine(args, out, err, Imprimir), 1) << args[0];
        EXPECT_EQ(err.str(), "empleados: (salida estándar): no se pudo escribir.\n") << args[0];
    }
}

// The files named in these cases are never written by the test, so each mistake has to be found
// from the arguments alone, before any file is opened.
TEST_F(CommandLineTest, WhatIsNotOursPrintsTheUsageAndExitsWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"listar"}, "orden desconocida «listar»"},
        {{"--verbose"}, "opción desconocida «--verbose»"},
        {{"--version", "x"}, "sobra el argumento «x»"},
        {{"exportar"}, "faltan argumentos"},
        {{"exportar", "a.orv", "b.csv", "c"}, "sobra el argumento «c»"},
        {{"exportar", "a.orv", "--pdf", "b"}, "opción desconocida «--pdf»"},
        {{"importar", "a.orv"}, "faltan argumentos"},
        {{"imprimir", "a.orv"}, "imprimir necesita --pdf o --impresora (una de las dos)"},
        {{"imprimir", "a.orv", "--pdf", "a.pdf", "--impresora", "p"},
         "imprimir necesita --pdf o --impresora (una de las dos)"},
        {{"imprimir", "--pdf", "a.pdf"}, "falta el archivo de empleados"},
        {{"imprimir", "a.orv", "b.orv", "--pdf", "a.pdf"}, "sobra el argumento «b.orv»"},
        {{"imprimir", "a.orv", "--pdf"}, "a la opción «--pdf» le falta su valor"},
        {{"imprimir", "a.orv", "--pdf", "a.pdf", "--pdf", "b.pdf"}, "la opción «--pdf» está repetida"},
        {{"imprimir", "a.orv", "--pdf", "a.pdf", "--tamaño", "grande"},
         "«grande» no es un tamaño en puntos (un número entero de 1 a 999)"},
        {{"imprimir", "a.orv", "--pdf", "a.pdf", "--tamaño=0"},
         "«0» no es un tamaño en puntos (un número entero de 1 a 999)"},
        {{"imprimir", "a.orv", "--pdf", "a.pdf", "--color", "rojo"}, "opción desconocida «--color»"},
    };
    for (const auto& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 2) << c.why;
        // The usage goes to standard error here, so a redirected output file never receives it;
        // asking for help prints it on standard output.
        EXPECT_EQ(run.out, "");
        // The first line gives the reason and the usage comes after it, so only the text up to the
        // first line break is compared.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "empleados: " + c.why);
        EXPECT_NE(run.err.find("Uso: empleados exportar DATOS.orv [SALIDA.csv]"), std::string::npos) << c.why;
    }
    // Nothing was created on the way.
    EXPECT_FALSE(Exists("a.pdf"));
}

}  // namespace

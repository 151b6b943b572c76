// The clerk's dialect: exportar writes the locale's CSV, importar recognises
// a file's separator, encoding and decimal mark, refuses any number that
// could be read two ways, skips emptied rows and tells its problems in a
// terminal's terms.
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include "CliFixture.h"
#include "sheets/Utf8.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"

namespace {

// The locale variables of this process for the lifetime of the object.
class ScopedLocale {
public:
    // Sets the given variables and removes the others of the three, so the locale of whoever runs
    // the tests cannot decide a result. With only LANG given, an LC_ALL from outside would
    // otherwise win over it.
    explicit ScopedLocale(const std::map<std::string, std::string>& set) {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* old = std::getenv(name);
            // The value is copied before the variable changes, because the pointer from getenv may
            // no longer hold after setenv or unsetenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            const auto it = set.find(name);
            if (it == set.end())
                ::unsetenv(name);
            else
                ::setenv(name, it->second.c_str(), 1);
        }
    }
    // A variable that was not set before is removed again, not left empty.
    ~ScopedLocale() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // No value means the variable did not exist, which is not the same as existing with an empty
    // text.
    std::map<std::string, std::optional<std::string>> saved_;
};

// The twelve columns the import needs. No heading contains a comma, so HeaderWith can replace
// every comma without touching a name.
const std::string Headings =
    "Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,"
    "Adelantos pedidos,Precio H. Común,Precio H. Extra";

// The header row with another separator.
std::string HeaderWith(char separator) {
    std::string header = Headings;
    for (char& c : header)
        if (c == ',') c = separator;
    return header + "\r\n";
}

class DialectTest : public CliFixture {
protected:
    // The values are picked to strain every dialect. The texts hold all three separators; 45.125
    // has three decimals, like a group of thousands; 7 and 0 have no decimal mark; and 100.1 has
    // no exact binary form, so it returns to the same bytes only if it was written with enough
    // digits.
    TEmpleado Clerk() {
        TEmpleado e;
        e.Nombre.Store("Ana; la\tcajera");
        e.Domicilio.Store("Rivera 1, apto 2");
        Narrow(45.125L, e.HorasComunes);
        Narrow(7, e.HorasExtras);
        Narrow(0, e.AdelantosPedidos);
        Narrow(12.5L, e.PrecioHoraComun);
        Narrow(100.1L, e.PrecioHoraExtra);
        return e;
    }
};

// A Spanish spreadsheet reads "45.125" as 45125 ("." is its thousands mark):
// in a Spanish locale the export writes what it reads right.
TEST_F(DialectTest, ExportarWritesTheLocalesDialectUnlessAnOptionChoosesAnother) {
    const std::string data = WriteData("datos.orv", {Clerk()});
    // These are the starts of rows. They end with the separator after the twelfth cell, so the
    // further columns that exportar writes are left out of the comparison.
    const std::string comma = "\"Ana; la\tcajera\",\"Rivera 1, apto 2\",,,,,,45.125,7,0,12.5,100.1,";
    const std::string semicolon = "\"Ana; la\tcajera\";\"Rivera 1, apto 2\";;;;;;\"45,125\";7;0;\"12,5\";\"100,1\";";
    const std::string tab =
        "\"Ana; la\tcajera\"\t\"Rivera 1, apto 2\"\t\t\t\t\t\t\"45,125\"\t7\t0\t\"12,5\"\t\"100,1\"\t";
    // LC_ALL outranks LC_NUMERIC, which outranks LANG: an es LANG under LC_ALL=C still gives
    // commas. The language alone is enough, as in "es", while et_EE must not pass for Spanish. An
    // option also settles what was not given: a decimal comma moves the separator to ";", and a
    // "," separator turns the decimal mark back to a point even in a Spanish locale.
    const struct {
        std::map<std::string, std::string> locale;
        std::vector<std::string> options;
        std::string rowStart;
    } cases[] = {
        {{}, {}, comma},
        {{{"LC_ALL", "es_UY.UTF-8"}}, {}, semicolon},
        {{{"LANG", "es_ES.UTF-8"}}, {}, semicolon},
        {{{"LANG", "es"}}, {}, semicolon},
        {{{"LC_NUMERIC", "es_UY.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {}, semicolon},
        {{{"LC_ALL", "C"}, {"LANG", "es_UY.UTF-8"}}, {}, comma},
        {{{"LANG", "en_US.UTF-8"}}, {}, comma},
        {{{"LANG", "et_EE.UTF-8"}}, {}, comma},
        {{{"LC_ALL", "es_UY.UTF-8"}}, {"--separador", ","}, comma},
        {{{"LC_ALL", "es_UY.UTF-8"}}, {"--separador=tab"}, tab},
        {{}, {"--decimal", ","}, semicolon},
        {{}, {"--separador", "tab", "--decimal", ","}, tab},
    };
    for (const auto& c : cases) {
        // Made anew in each round, so the variables are back to their old state before the next
        // case sets its own.
        ScopedLocale locale(c.locale);
        std::vector<std::string> args = {"exportar", data, Path("salida.csv")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Run run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string text = ReadBytes(Path("salida.csv"));
        // The row starts after the first CR LF, which ends the header, as no heading contains a
        // line break.
        const std::string row = text.substr(text.find("\r\n") + 2);
        EXPECT_EQ(row.substr(0, c.rowStart.size()), c.rowStart) << c.rowStart;
        // Whatever the dialect, the import gives the same record back.
        const std::string back = WriteData("copia.orv", {});
        // No option tells importar the dialect: it has to recognise it from the file, and the copy
        // is empty again in each round so that exactly one record is expected.
        const Run again = Command({"importar", back, Path("salida.csv")});
        ASSERT_EQ(again.status, 0) << again.err;
        ASSERT_EQ(ReadData(back).size(), 1u);
        // The numbers are compared by their six bytes, so even the last bit of 100.1 has to
        // survive the trip through text.
        EXPECT_TRUE(SameFields(ReadData(back)[0], Clerk())) << c.rowStart;
    }
}

// These are mistakes in the arguments, so they give status 2 and need no file to exist. The last
// case shows that importar takes no --separador, since it finds the separator in the file.
TEST_F(DialectTest, ExportarRefusesADialectThatCannotBeRead) {
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"exportar", "a.orv", "b.csv", "--separador", ",", "--decimal", ","},
         "con «,» entre celdas la marca decimal no puede ser también «,»"},
        {{"exportar", "a.orv", "b.csv", "--separador", "|"}, "«|» no es un separador: «,», «;» o «tab»"},
        {{"exportar", "a.orv", "b.csv", "--decimal", "'"}, "«'» no es una marca decimal: «.» o «,»"},
        {{"exportar", "a.orv", "b.csv", "--formato", "pdf"}, "«pdf» no es un formato: csv, xlsx u ods"},
        {{"exportar", "a.orv", "b.xlsx", "--separador", ";"}, "--separador y --decimal son del formato CSV"},
        {{"exportar", "a.orv", "--formato", "ods"}, "una planilla .xlsx u .ods se escribe en un archivo: falta SALIDA"},
        {{"importar", "a.orv", "b.csv", "--separador", ";"}, "opción desconocida «--separador»"},
    };
    for (const auto& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 2) << c.why;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "empleados: " + c.why);
    }
}

// What a record should hold after the import: its name, its Horas Comunes and its Precio H. Común.
// The numbers are wider than the file's Real48 and must be narrowed before they are compared.
struct Expected {
    std::string name;  // Windows-1252
    Extended hours;
    Extended price;
};

// `times` rows `row`, then one row `last`.
std::vector<Expected> ManyThenOne(const Expected& row, int times, const Expected& last) {
    std::vector<Expected> rows(static_cast<std::size_t>(times), row);
    rows.push_back(last);
    return rows;
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Files a spreadsheet writes in another dialect: each gives its rows.
TEST_F(DialectTest, ImportarRecognisesTheSeparatorTheEncodingAndTheDecimalMark) {
    // A number such as 7,125 could be 7125 or 7.125, so most cases add one that can be read in
    // only one way, such as 10,5, which settles the mark for the whole file. In the case with 9000
    // rows that number comes last: each row takes 34 bytes, so the "0,5" lies about 306,000 bytes
    // after the header, and reading only the start of the file would not find it.
    const struct {
        std::string what;
        std::string csv;
        std::vector<std::string> options;
        std::vector<Expected> records;
        std::string err;
    } cases[] = {
        {"';' and decimal commas, as Spanish spreadsheets save",
         HeaderWith(';') + "Ana;\"Rivera 1; apto 2\";;;;;;10,5;0;0;7,125;0\r\nLuis;;;;;;;160;0;0;45,125;0\r\n",
         {},
         {{"Ana", 10.5L, 7.125L}, {"Luis", 160, 45.125L}},
         ""},
        {"tabs and decimal commas",
         HeaderWith('\t') + "Ana\t\t\t\t\t\t\t10,5\t0\t0\t7,125\t0\r\n",
         {},
         {{"Ana", 10.5L, 7.125L}},
         ""},
        {"',' with quoted decimal commas: \"12,5\" can only be a decimal",
         HeaderWith(',') + "Ana,,,,,,,\"12,5\",0,0,\"7,125\",0\r\n",
         {},
         {{"Ana", 12.5L, 7.125L}},
         ""},
        {"',' whose mark only the last of many rows shows: \"7,125\" before it is 7.125, not a problem",
         HeaderWith(',') + Repeated("Ana,,,,,,,\"45,125\",0,0,\"7,125\",0\r\n", 9000) +
             "Luis,,,,,,,\"0,5\",0,0,1,0\r\n",
         {},
         ManyThenOne({"Ana", 45.125L, 7.125L}, 9000, {"Luis", 0.5L, 1}),
         ""},
        {"';' whose numbers show decimal points",
         HeaderWith(';') + "Ana;;;;;;;7.5;0;0;7.125;0\r\n",
         {},
         {{"Ana", 7.5L, 7.125L}},
         ""},
        {"',' and a decimal comma the option tells",
         HeaderWith(',') + "Ana,,,,,,,160,0,0,\"7,125\",0\r\n",
         {"--decimal", ","},
         {{"Ana", 160, 7.125L}},
         ""},
        {"a UTF-8 byte order mark",
         "\xEF\xBB\xBF" + HeaderWith(';') + "José;;;;;;;1;0;0;2,5;0\r\n",
         {},
         {{"Jos\xE9", 1, 2.5L}},
         ""},
        {"Windows-1252, as Windows spreadsheets save",
         "Nombre;Domicilio;Tel\xE9"
         "fono;Cargo;C\xE9"
         "dula;Fecha Nacimiento;Fecha Ingreso;Horas Comunes;Horas Extras;Adelantos pedidos;Precio H. Com\xFAn;"
         "Precio H. Extra\r\nJos\xE9 N\xFA\xF1"
         "ez;;;;;;;1;0;0;2,5;0\r\n",
         {},
         {{"Jos\xE9 N\xFA\xF1"
           "ez",
           1, 2.5L}},
         "empleados: aviso: entrada.csv no está en UTF-8: se lee como Windows-1252, la codificación de las planillas "
         "de Windows\n"},
        {"rows cleared in a spreadsheet, and empty columns after the last",
         HeaderWith(';') + ";;;;;;;;;;;\r\nAna;;;;;;;1;0;0;2;0;;;\r\n  ;\t; ;;;;;;;;;;;;;;;;;;\r\n;;\r\n",
         {},
         {{"Ana", 1, 2}},
         ""},
    };
    for (const auto& c : cases) {
        // The import adds to what the file holds, so every case starts from an empty one.
        const std::string data = WriteData("datos.orv", {});
        WriteBytes(Path("entrada.csv"), c.csv);
        std::vector<std::string> args = {"importar", data, "entrada.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The file by a relative name, as the warning shows it.
        const std::string here = QDir::currentPath().toStdString();
        // The working folder belongs to the whole process, so it is put back right after the run,
        // before an ASSERT can leave the test. The data file keeps its full path.
        QDir::setCurrent(dir_.path());
        const Run run = Command(args);
        QDir::setCurrent(QString::fromStdString(here));
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        // Compared whole, so a warning where none is expected fails the case too.
        EXPECT_EQ(run.err, c.err) << c.what;
        const auto records = ReadData(data);
        // An ASSERT, because the loop below uses the same index in both lists.
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Nombre.Text(), c.records[i].name) << c.what;
            // The expected hours pass through Real48 too, so both sides carry the same rounding.
            EXPECT_EQ(Widen(records[i].HorasComunes), Widen([&] {
                          Real48 r;
                          Narrow(c.records[i].hours, r);
                          return r;
                      }()))
                << c.what;
            Real48 price;
            Narrow(c.records[i].price, price);
            // The price is compared by bytes, which also tells apart two values that differ only
            // in the last bit.
            EXPECT_EQ(std::memcmp(records[i].PrecioHoraComun.Bytes, price.Bytes, 6), 0) << c.what;
        }
    }
}

// No number changes its value: whatever could be read two ways is refused,
// with its cause; and so are characters the window cannot type.
TEST_F(DialectTest, ImportarRefusesWhatCouldBeReadTwoWaysAndSaysWhy) {
    const struct {
        // Texts with NUL bytes are built with an explicit length, because a plain literal would
        // end at the first NUL.
        std::string csv;
        std::vector<std::string> problems;  // after "entrada.csv:"
    } cases[] = {
        {HeaderWith(';') + "Ana;;;;;;;7.125;0;0;0;0\r\n",
         {"2:8: «Horas Comunes» «7.125» es ambiguo: puede ser 7125 (con punto de miles) o llevar punto decimal; no se "
          "adivina: en este archivo la marca decimal es la coma"}},
        {HeaderWith(',') + "Ana,,,,,,,\"7,125\",0,0,0,0\r\n",
         {"2:8: «Horas Comunes» «7,125» es ambiguo: puede ser 7125 (con coma de miles) o llevar coma decimal; no se "
          "adivina: en este archivo la marca decimal es el punto"}},
        {HeaderWith(';') + "Ana;;;;;;;1.234,50;0;0;0;0\r\nLuis;;;;;;;0;1.234.567;0;0;0\r\n",
         {"2:8: «Horas Comunes» «1.234,50» tiene separador de miles; escriba el número sin él (1234,5 o 1234.5)",
          "3:9: «Horas Extras» «1.234.567» tiene separador de miles; escriba el número sin él (1234,5 o 1234.5)"}},
        {HeaderWith(';') + "Ana;;;;;;;12,5;0;0;0;0\r\nLuis;;;;;;;7.5;0;0;0;0\r\n",
         {"3:8: «Horas Comunes» «7.5» lleva punto decimal, pero en este archivo la marca decimal es la coma (no se "
          "mezclan)"}},
        {HeaderWith(';') +
             "\"Ana\x01\";;;;;;;0;0;0;0;0\r\n\"Eva\nRosa\";;;;;;;0;0;0;0;0\r\n"
             "Luis\xC2\x81;;;;;;;0;0;0;0;0\r\n" +
             std::string("\"Rosa\0\";;;;;;;0;0;0;0;0\r\n", 25),
         {"2:1: «Nombre» tiene un carácter de control (U+0001), que la ventana no escribe y la hoja impresa no muestra",
          "3:1: «Nombre» tiene un carácter de control (U+000A, salto de línea), que la ventana no escribe y la hoja "
          "impresa no muestra",
          "5:1: «Nombre» tiene un carácter de control (U+0081), que la ventana no escribe y la hoja impresa no muestra",
          "6:1: «Nombre» tiene un carácter de control (U+0000, NUL), que la ventana no escribe y la hoja impresa no "
          "muestra"}},
        {"Nombre\r\nAna\r\n",
         {"1:2: la cabecera tiene 1 columna; se esperaban 12 (o 17, con las del sueldo)",
          "2:2: la fila tiene 1 columna; se esperaban 12"}},
        // Bytes that are no UTF-8 in a UTF-8 file reach the terminal escaped.
        {HeaderWith(',') + "Ana,,,,,,,1\xFF,0,0,0,0\r\n", {"2:8: «Horas Comunes» no es un número válido: «1\\xFF»"}},
        // UTF-16, as some spreadsheets save "Unicode text".
        {std::string("\xFF\xFEN\0o\0m\0", 8),
         {"1:1: el archivo está en UTF-16, que no se lee; guárdelo como CSV en UTF-8 (o en Windows-1252)"}},
        {std::string("N\0o\0m\0b\0r\0e\0", 12),
         {"1:1: el archivo está en UTF-16, que no se lee; guárdelo como CSV en UTF-8 (o en Windows-1252)"}},
    };
    // The file holds one employee, so leaving it unchanged means more than leaving it empty. It
    // serves all the cases, since a refused import must not write to it.
    const std::string data = WriteData("datos.orv", {PayrollEmployee(1)});
    const std::string before = ReadBytes(data);
    for (const auto& c : cases) {
        WriteBytes(Path("entrada.csv"), c.csv);
        const Run run = Command({"importar", data, Path("entrada.csv")});
        EXPECT_EQ(run.status, 1);
        std::string expected;
        for (const std::string& p : c.problems) expected += Path("entrada.csv") + ":" + p + "\n";
        // The closing line counts the problems, not the rows, and has a singular form for one.
        expected += "empleados: " + Path("entrada.csv") + ": " + std::to_string(c.problems.size()) +
                    (c.problems.size() == 1 ? " problema" : " problemas") + "; no se agregó ningún empleado a " + data +
                    "\n";
        EXPECT_EQ(run.err, expected);
        EXPECT_TRUE(IsUtf8(run.err));
        // One bad row is enough to refuse the whole file: in the case that mixes decimal marks,
        // the good row of Ana is not added either.
        EXPECT_EQ(ReadBytes(data), before);
    }
}

TEST_F(DialectTest, AtMostTwentyProblemLinesThenTheCountOfTheRest) {
    std::string csv = HeaderWith(',');
    for (int i = 0; i < 100; ++i) csv += "Ana,,,,,,,x,0,0,0,0\r\n";
    // This row has 11 cells instead of 12, which makes problem 101. Twenty are shown and 81 are
    // left to count.
    csv += "Luis,,,,,,,0,0,0,0\r\n";
    WriteBytes(Path("entrada.csv"), csv);
    const std::string data = WriteData("datos.orv", {});
    const Run run = Command({"importar", data, Path("entrada.csv")});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.err);
    // Twenty problems, the count of the rest and the closing line.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], Path("entrada.csv") + ":2:8: «Horas Comunes» no es un número válido: «x»");
    EXPECT_EQ(lines[19], Path("entrada.csv") + ":21:8: «Horas Comunes» no es un número válido: «x»");
    EXPECT_EQ(lines[20], "y 81 problemas más");
    EXPECT_EQ(lines[21],
              "empleados: " + Path("entrada.csv") + ": 101 problemas; no se agregó ningún empleado a " + data);
    // One more than twenty: the singular.
    csv = HeaderWith(',');
    for (int i = 0; i < 21; ++i) csv += "Ana,,,,,,,x,0,0,0,0\r\n";
    WriteBytes(Path("entrada.csv"), csv);
    // Index 20 is the line after the twenty problems shown, which here stands for the single one
    // left.
    EXPECT_EQ(Lines(Command({"importar", data, Path("entrada.csv")}).err)[20], "y 1 problema más");
}

// Started as "Nuevo" starts a file: the file and its name in the folder are
// on the disk before the import goes on.
TEST_F(DialectTest, ImportarIntoAMissingDataFileCreatesItDurably) {
    class Recording : public FileSystem {
    public:
        int SyncFolder(const char* path) override {
            // Noted before the real call, so the list shows what was asked for even if the sync
            // then fails.
            folders.emplace_back(path);
            return FileSystem::SyncFolder(path);
        }
        std::vector<std::string> folders;
    } fs;
    WriteBytes(Path("nuevos.csv"), HeaderWith(',') + "Ana,,,,,,,1,2,3,4,5\r\n");
    {
        // Installed only for the import, so the list holds no folder synced by anything else.
        ScopedFileSystem installed(fs);
        const Run run = Command({"importar", Path("nuevo.orv"), Path("nuevos.csv")});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // The folder has to appear at least once; other syncs and their order are left open. Without
    // it, a power cut could lose the new file's name although its contents were written.
    EXPECT_NE(std::find(fs.folders.begin(), fs.folders.end(), dir_.path().toStdString()), fs.folders.end());
    ASSERT_EQ(ReadData(Path("nuevo.orv")).size(), 1u);
    EXPECT_EQ(ReadData(Path("nuevo.orv"))[0].Nombre.Text(), "Ana");
}

}  // namespace

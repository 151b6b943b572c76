// `empleados buscar`: the matching employees as an aligned table, grep's
// exit statuses, and the file read beside a window that holds it.
#include "CliFixture.h"
#include "data/RecordFile.h"

namespace {

class BuscarTest : public CliFixture {
protected:
    // Three employees of whom two are named alike, one with a card.
    std::string Staff() {
        TEmpleado juan = PaidEmployee("Juan P\xE9rez", 100, 50, 0, 0, 0);  // net 5000 − 19.25 %
        juan.Cedula.Store("1.234.567-8");
        juan.Cargo.Store("Pe\xF3n");
        // The two spaces in the name matter: a search typed with one must still find her.
        TEmpleado ana = PaidEmployee("Ana  Mu\xF1oz", 10, 10, 0, 0, 0);
        ana.Cedula.Store("3.456.789-0");
        ana.Cargo.Store("Secretaria");
        // 1 × 1 less 19.25 % is 0.8075, and the last argument takes off 1 more: −0.1925, shown as
        // -0.19. With no card or post stored, those cells stay blank.
        TEmpleado otroJuan = PaidEmployee("JUAN PEREZ", 1, 1, 0, 0, 1);
        return WriteData("datos.orv", {juan, ana, otroJuan});
    }
};

// The search ignores case and accents, so "perez" finds both Pérez and PEREZ. Nº is the record's
// place in the file, not a count of matches: Ana is 2, hence 1 and 3. Juan's 100 × 50 less 19.25 %
// is 4037.50.
TEST_F(BuscarTest, PrintsTheMatchesAsAnAlignedTableInFileOrder) {
    const std::string data = Staff();

    const Run run = Command({"buscar", data, "perez"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Nº  Nombre      Cédula       Cargo  Sueldo Líquido\n"
              " 1  Juan Pérez  1.234.567-8  Peón          4037.50\n"
              " 3  JUAN PEREZ                               -0.19\n");
}

TEST_F(BuscarTest, FindsByAnyPartOfANameOrACard) {
    const std::string data = Staff();
    const struct {
        std::vector<std::string> search;
        std::vector<std::string> names;  // first cells after Nº, in order
    } cases[] = {
        {{"MUÑOZ"}, {"Ana  Muñoz"}},
        {{"ana muñoz"}, {"Ana  Muñoz"}},  // repeated spaces in the record
        {{"  juan"}, {"Juan Pérez", "JUAN PEREZ"}},
        {{"1234"}, {"Juan Pérez"}},
        {{"3456789-0"}, {"Ana  Muñoz"}},
        {{"P\xE9rez"}, {"Juan Pérez", "JUAN PEREZ"}},  // typed in a Latin-1 terminal
        {{""}, {"Juan Pérez", "Ana  Muñoz", "JUAN PEREZ"}},
    };
    for (const auto& c : cases) {
        const Run run = Command({"buscar", data, c.search[0]});
        EXPECT_EQ(run.status, 0) << c.search[0] << run.err;
        std::vector<std::string> names;
        const auto lines = Lines(run.out);
        // Starts at 1 to pass over the heading. The line count below, matches plus heading,
        // catches a row whose name is not among the three.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            for (const char* name : {"Juan Pérez", "Ana  Muñoz", "JUAN PEREZ"})
                if (lines[i].find(name) != std::string::npos) names.push_back(name);
        }
        EXPECT_EQ(names, c.names) << c.search[0];
        EXPECT_EQ(lines.size(), c.names.size() + 1) << c.search[0];
    }
}

// Status 0 is a match, 1 none, 2 a usage or file error. An empty search matches every employee, so
// here it gives 1 only because the file has none. The letter ő, C5 91 in UTF-8, does not exist in
// Windows-1252, so it is refused as an argument instead of counting as no match.
TEST_F(BuscarTest, ExitStatusesAsGrepHasThem) {
    const std::string data = Staff();
    const std::string empty = WriteData("vacio.orv", {});
    const struct {
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {{"buscar", data,
          "Zacar\xC3\xAD"
          "as"},
         1,
         ""},
        {{"buscar", empty, ""}, 1, ""},
        {{"buscar", data}, 2, "empleados: faltan argumentos\nUso:"},
        {{"buscar", data, "a", "b"}, 2, "empleados: sobra el argumento «b»\nUso:"},
        {{"buscar", data, "\xC5\x91"}, 2, "empleados: «ő» tiene un carácter"},
        {{"buscar", Path("no-existe.orv"), "a"}, 2, "empleados: " + Path("no-existe.orv") + ": File not found."},
    };
    for (const auto& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_EQ(run.out, "") << c.args.back();
        // Only the beginning is compared, because longer text such as the usage follows it.
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.args.back();
    }
}

TEST_F(BuscarTest, APayTheSheetCannotComputeIsLeftEmptyWithAWarning) {
    // The product is 1e40, too large for the pay calculation. The employee still matches, so the
    // status stays 0; the pay cell alone is given up, and blanks fill it to the column's width.
    const std::string data = WriteData("datos.orv", {PaidEmployee("Enorme", 1e20L, 1e20L, 0, 0, 0)});

    const Run run = Command({"buscar", data, "enorme"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Nº  Nombre  Cédula  Cargo  Sueldo Líquido\n 1  Enorme                               \n");
    EXPECT_EQ(run.err,
              "empleados: aviso: registro 1: el sueldo no se pudo calcular (Floating point overflow); queda vacío\n");
}

// The window holds the file open: buscar reads it beside it, as exportar does.
TEST_F(BuscarTest, ReadsAFileTheWindowHoldsOpen) {
    const std::string data = Staff();
    const std::string before = ReadBytes(data);
    TRecordFile window;
    window.Bind(data);
    // Stays open until after the command and the byte comparison, so both happen while the file is
    // held.
    window.Reopen();

    const Run run = Command({"buscar", data, "ana"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Ana  Muñoz"), std::string::npos);
    EXPECT_EQ(ReadBytes(data), before);
    window.Close();
}

}  // namespace

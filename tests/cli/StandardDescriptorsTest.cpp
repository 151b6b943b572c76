// The real program started the way a careless script starts it: without one
// of its standard descriptors, or with one of them on the data file itself.
// The data file must come out byte for byte as it went in (cmp against a
// copy), whatever the command prints and wherever it would print it.
#include <QDir>
#include "CliFixture.h"
#include "ProgramRun.h"

namespace {

class StandardDescriptorsTest : public CliFixture {
protected:
    void SetUp() override {
        data = WriteData("nomina.orv", {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)});
        copy = WriteData("copia.orv", {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)});
        // A spreadsheet the import accepts (the export's own), and one it refuses.
        const std::string one = WriteData("uno.orv", {PayrollEmployee(7)});
        ASSERT_EQ(Command({"exportar", one, Path("bueno.csv")}).status, 0);
        WriteBytes(Path("malo.csv"), "Nombre,Domicilio\r\nAna,Calle 1\r\n");
    }

    // The data file is as it went in.
    bool DataUnchanged() const { return RunProcess({"/usr/bin/cmp", "-s", copy, data}, {}) == 0; }

    std::string data;
    std::string copy;
};

TEST_F(StandardDescriptorsTest, AClosedStandardDescriptorNeverLetsOutputIntoTheDataFile) {
    const struct {
        std::vector<std::string> args;  // after the program's name
        int status;
        bool changesData;  // the import of a good spreadsheet adds its row
    } commands[] = {
        {{"exportar", "@data"}, 0, false},
        {{"exportar", "@data", "@salida.csv"}, 0, false},
        {{"importar", "@data", "@malo.csv"}, 1, false},
        {{"importar", "@data", "@bueno.csv"}, 0, true},
        {{"imprimir", "@data", "--pdf", "@lista.pdf"}, 0, false},
    };
    for (int closed : {0, 1, 2}) {
        for (const auto& c : commands) {
            std::vector<std::string> argv = {ProgramPath()};
            for (const std::string& arg : c.args)
                argv.push_back(arg == "@data" ? data : arg[0] == '@' ? Path(arg.substr(1)) : arg);
            SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed: " + c.args[0] + " " + c.args.back());
            WriteData("nomina.orv", {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)});
            std::vector<Redirection> descriptors = {{closed, Redirection::How::Closed, ""}};
            if (closed != 1) descriptors.push_back({1, Redirection::How::Append, Path("salida.txt")});
            if (closed != 2) descriptors.push_back({2, Redirection::How::Append, Path("errores.txt")});

            EXPECT_EQ(RunProcess(argv, descriptors), c.status);

            if (!c.changesData) {
                EXPECT_TRUE(DataUnchanged());
                continue;
            }
            const std::vector<TEmpleado> records = ReadData(data);
            ASSERT_EQ(records.size(), 4u);
            EXPECT_TRUE(SameFields(records[3], PayrollEmployee(7)));
            EXPECT_EQ(RunProcess({"/usr/bin/cmp", "-s", "-n", std::to_string(3 * RecordSize), copy, data}, {}), 0);
        }
    }
    // What the commands wrote went where it was sent, never elsewhere.
    EXPECT_EQ(ReadBytes(Path("salida.csv")).substr(0, 7), "Nombre,");
    EXPECT_EQ(ReadBytes(Path("lista.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(StandardDescriptorsTest, StandardOutputOrErrorOnTheDataFileIsRefused) {
    const struct {
        std::vector<std::string> args;
        int fd;               // the descriptor appended to the data file
        std::string message;  // on standard error, when that is not the data file
    } cases[] = {
        {{"exportar", "@data"},
         1,
         "empleados: (salida estándar): es el mismo archivo de empleados que se lee; no se escribe encima.\n"},
        {{"exportar", "@data", "@salida.csv"}, 2, ""},
        {{"importar", "@data", "@malo.csv"}, 2, ""},
        {{"importar", "@data", "@bueno.csv"}, 2, ""},
        {{"imprimir", "@data", "--pdf", "@lista.pdf"}, 2, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {ProgramPath()};
        for (const std::string& arg : c.args)
            argv.push_back(arg == "@data" ? data : arg[0] == '@' ? Path(arg.substr(1)) : arg);
        SCOPED_TRACE(c.args[0] + " " + c.args.back() + " with descriptor " + std::to_string(c.fd) + " on it");
        WriteBytes(Path("errores.txt"), "");
        std::vector<Redirection> descriptors = {{c.fd, Redirection::How::Append, data}};
        if (c.fd != 2) descriptors.push_back({2, Redirection::How::Append, Path("errores.txt")});

        EXPECT_EQ(RunProcess(argv, descriptors), 1);

        EXPECT_TRUE(DataUnchanged());
        EXPECT_EQ(ReadBytes(Path("errores.txt")), c.message);
        // Nothing else was made: no output, nothing half-written.
        EXPECT_FALSE(Exists(Path("salida.csv")));
        EXPECT_FALSE(Exists(Path("lista.pdf")));
    }
}

}  // namespace

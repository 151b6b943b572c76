// `empleados exportar`: the file as a spreadsheet, the figures of the pay
// sheet, and the program's own messages when a file fails.
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <QDir>
#include <set>
#include "CliFixture.h"
#include "data/RecordFile.h"
#include "data/FileSystem.h"
#include "sheets/zip/ZipArchive.h"
#include "support/FailingFileSystem.h"

namespace {

class ExportarTest : public CliFixture {
protected:
    // Makes each file-system call of an exportar fail in turn (ENOSPC): the
    // spreadsheet before it stays byte for byte, and every kind of call in
    // `kinds` is met.
    // `sheet`: the zip entry that holds the rows of an .xlsx or .ods, whose
    // bytes are compared (the zip's own carry the time it was written);
    // nullptr for CSV, whose whole file is.
    void ExpectEveryFailureLeavesThePrevious(const std::string& data, const std::string& output, const char* sheet,
                                             const std::vector<const char*>& kinds);
    // The cells of a row without quotes.
    static std::vector<std::string> Cells(const std::string& row) {
        std::vector<std::string> cells(1);
        for (char c : row) {
            if (c == ',')
                cells.emplace_back();
            else
                cells.back().push_back(c);
        }
        return cells;
    }
};

const char Header[] =
    "Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,"
    "Adelantos pedidos,Precio H. Común,Precio H. Extra,Sueldo Bruto,\"I.R.P. (3,25%)\",DISSE (3%),B.P.S. (13%),"
    "Sueldo Líquido";

TEST_F(ExportarTest, OneRowPerRecordWithThePanelsColumnsAndTheSheetsFigures) {
    TEmpleado first = PaidEmployee(
        "Mar\xED"
        "a Pe\xF1"
        "a",
        160, 50, 10, 75, 1000);  // Windows-1252
    first.Domicilio.Store("Rivera 1234, apto. 5");
    first.Telefono.Store("099 123 456");
    first.Cargo.Store("Jefa de \"Ventas\"");
    first.Cedula.Store("1.234.567-8");
    first.FechaNacimiento.Store("3/4/1980");
    first.FechaIngreso.Store("\x80 1/2/2020");  // the euro sign
    const TEmpleado second = PaidEmployee("Juan", 1, 100.10L, 0, 0, 0);
    const TEmpleado third = PaidEmployee("Ana", 0, 12.5L, 2.5L, 0, 1000);
    const std::string data = WriteData("datos.orv", {first, second, third});

    const Run run = Command({"exportar", data, Path("salida.csv")});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(Path("salida.csv")),
              std::string(Header) + "\r\n" +
                  "María Peña,\"Rivera 1234, apto. 5\",099 123 456,\"Jefa de \"\"Ventas\"\"\",1.234.567-8,3/4/1980,"
                  "€ 1/2/2020,160,10,1000,50,75,8750.00,284.38,262.50,1137.50,6065.63\r\n"
                  "Juan,,,,,,,1,0,0,100.1,0,100.10,3.25,3.00,13.01,80.83\r\n"
                  "Ana,,,,,,,0,2.5,1000,12.5,0,0.00,0.00,0.00,0.00,-1000.00\r\n");
    // Exporting reads the data file only.
    EXPECT_TRUE(SameFields(ReadData(data)[0], first));
}

TEST_F(ExportarTest, AnEmptyFileGivesTheHeaderAlone) {
    const std::string data = WriteData("vacio.orv", {});
    const Run run = Command({"exportar", data, Path("salida.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(Path("salida.csv")), std::string(Header) + "\r\n");
}

TEST_F(ExportarTest, APayTheSheetCannotComputeLeavesItsCellsEmptyAndTheExportGoesOn) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PaidEmployee("Enorme", 1e20L, 1e20L, 0, 0, 0),
                                                     PaidEmployee("Casi", 1e19L, 1e19L, 0, 0, 0), PayrollEmployee(3)});

    const Run run = Command({"exportar", data, Path("salida.csv")});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "empleados: aviso: registro 2 (línea 3): el sueldo no se pudo calcular (Floating point overflow); "
              "sus celdas quedan vacías\n");
    const auto lines = Lines(ReadBytes(Path("salida.csv")));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Enorme,,,,,,,100000000000000000000,0,0,100000000000000000000,0,,,,,");
    // 10^38 is still a six-byte real: its pay is computed and printed whole.
    const auto cells = Cells(lines[3]);
    ASSERT_EQ(cells.size(), 17u);
    EXPECT_EQ(cells[0], "Casi");
    for (std::size_t i = 12; i < 17; ++i) EXPECT_NE(cells[i], "") << i;
    EXPECT_EQ(lines[4].substr(0, 11), "Empleado 3,");
}

TEST_F(ExportarTest, FileFailuresGiveTheProgramsOwnMessages) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1)});
    std::string partial = ReadBytes(data) + std::string(100, 'x');  // an incomplete last record
    WriteBytes(Path("cortado.orv"), partial);

    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"exportar", Path("no-existe.orv"), Path("a.csv")},
         "empleados: " + Path("no-existe.orv") + ": File not found. No hay ningún archivo con ese nombre.\n"},
        {{"exportar", Path("no/existe.orv"), Path("a.csv")},
         "empleados: " + Path("no/existe.orv") +
             ": Invalid filename. La carpeta no existe, o el nombre no sirve para un archivo.\n"},
        {{"exportar", data, Path("falta/a.csv")},
         "empleados: " + Path("falta/a.csv") +
             ": Invalid filename. La carpeta no existe, o el nombre no sirve para un archivo.\n"},
        {{"exportar", data, dir_.path().toStdString()},
         "empleados: " + dir_.path().toStdString() +
             ": File access denied. No hay permiso para usar ese archivo (o es una carpeta).\n"},
        {{"exportar", Path("cortado.orv"), Path("a.csv")},
         "empleados: " + Path("cortado.orv") +
             ": Read beyond end of file. El último registro del archivo está cortado: el archivo no es un archivo de "
             "empleados entero.\n"},
    };
    for (const auto& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err, c.message);
        // Nothing half-written is left behind.
        EXPECT_FALSE(Exists(Path("a.csv"))) << c.message;
    }
}

// While the window holds a file, other programs may read it but not change
// it: exportar reads it; importar, a writer, is refused as a second window is.
TEST_F(ExportarTest, AFileTheWindowHoldsOpenIsReadButNotChanged) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1)});
    const std::string before = ReadBytes(data);
    ASSERT_EQ(Command({"exportar", data, Path("libre.csv")}).status, 0);
    TRecordFile window;
    window.Bind(data);
    window.Reopen();

    const Run run = Command({"exportar", data, Path("salida.csv")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(Path("salida.csv")), ReadBytes(Path("libre.csv")));

    WriteBytes(Path("nuevos.csv"), ReadBytes(Path("libre.csv")));
    const Run writer = Command({"importar", data, Path("nuevos.csv")});
    EXPECT_EQ(writer.status, 1);
    EXPECT_NE(writer.err.find(data + ": I/O error 32."), std::string::npos) << writer.err;
    EXPECT_EQ(ReadBytes(data), before);
    window.Close();
}

TEST_F(ExportarTest, NeverWritesOverADataFile) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1)});
    const std::string other = WriteData("otro.orv", {PayrollEmployee(2)});
    const std::string dataBytes = ReadBytes(data);
    const std::string otherBytes = ReadBytes(other);
    ASSERT_EQ(::link(data.c_str(), Path("enlace.orv").c_str()), 0);
    TRecordFile window;  // another data file, open in the window
    window.Bind(other);
    window.Reopen();

    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"exportar", data, data}, data + ": es el mismo archivo de empleados que se lee; no se escribe encima."},
        {{"exportar", data, Path("enlace.orv")},
         Path("enlace.orv") + ": es el mismo archivo de empleados que se lee; no se escribe encima."},
        {{"exportar", data, other},
         other + ": I/O error 32. Otra copia del programa (una ventana u otra orden) tiene abierto el archivo; "
                 "ciérrela y vuelva a intentarlo."},
        {{"imprimir", data, "--pdf", data},
         data + ": es el mismo archivo de empleados que se lee; no se escribe encima."},
        {{"imprimir", data, "--pdf", other},
         other + ": I/O error 32. Otra copia del programa (una ventana u otra orden) tiene abierto el archivo; "
                 "ciérrela y vuelva a intentarlo."},
    };
    for (const auto& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "empleados: " + c.message + "\n");
        EXPECT_EQ(ReadBytes(data), dataBytes);
        EXPECT_EQ(ReadBytes(other), otherBytes);
    }
}

// The names in the folder beside the data file and the output: a failed
// export leaves no temporary file behind.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        names.push_back(name.toStdString());
    return names;
}

// In each format: CSV, and the zip files of .xlsx and .ods, whose entries
// are deflated as they are written.
TEST_F(ExportarTest, AFailureAtAnyStepLeavesThePreviousSpreadsheetByteForByte) {
    struct Format {
        const char* file;
        int employees;  // several of the writer's buffers of rows
        const char* sheet;
        std::vector<const char*> kinds;
    };
    const Format formats[] = {
        {"salida.csv", 20000, nullptr, {"Open", "Write", "Sync", "Close", "Rename", "SyncFolder"}},
        {"salida.xlsx", 3000, "xl/worksheets/sheet1.xml", {"Open", "PWrite", "Sync", "Close", "Rename", "SyncFolder"}},
        {"salida.ods", 3000, "content.xml", {"Open", "PWrite", "Sync", "Close", "Rename", "SyncFolder"}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.file);
        std::vector<TEmpleado> records;
        for (int i = 0; i < format.employees; ++i) records.push_back(PayrollEmployee(i));
        ExpectEveryFailureLeavesThePrevious(WriteData("datos.orv", records), Path(format.file), format.sheet,
                                            format.kinds);
    }
}

void ExportarTest::ExpectEveryFailureLeavesThePrevious(const std::string& data, const std::string& output,
                                                       const char* sheet, const std::vector<const char*>& kinds) {
    const auto rows = [&] { return sheet ? ZipReader(output).ReadAll(sheet) : ReadBytes(output); };
    ASSERT_EQ(Command({"exportar", data, output}).status, 0);
    const std::string whole = rows();
    const std::string previous = "Nombre\r\nla planilla de ayer\r\n";
    // Count the calls of a clean export, then make each call fail in turn.
    FailingFileSystem fs;
    ScopedFileSystem installed(fs);
    WriteBytes(output, previous);
    ASSERT_EQ(Command({"exportar", data, output}).status, 0);
    const long calls = fs.Calls();
    std::set<std::string> failedKinds;
    for (long n = 1; n <= calls; ++n) {
        WriteBytes(output, previous);
        fs.FailAt(n, ENOSPC);
        const Run run = Command({"exportar", data, output});
        const std::string kind = fs.FailedCall() ? fs.FailedCall() : "";
        SCOPED_TRACE(kind + " " + std::to_string(n));
        // Only a failure the export can do without (a lock probe) lets it
        // finish; every other leaves the old spreadsheet whole.
        // The folder's sync comes after the rename: the new file is there,
        // but the command cannot say it will survive a power cut.
        if (run.status == 0 || kind == "SyncFolder")
            EXPECT_EQ(rows(), whole);
        else
            EXPECT_EQ(ReadBytes(output), previous);
        std::vector<std::string> names{"datos.orv", output.substr(output.rfind('/') + 1)};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FolderNames(dir_.path().toStdString()), names);
        if (run.status == 0) continue;
        EXPECT_EQ(run.status, 1);
        failedKinds.insert(kind);
        // The output's own steps name the output.
        if (kind == "Write" || kind == "PWrite" || kind == "Sync" || kind == "Rename" || kind == "SyncFolder")
            EXPECT_EQ(run.err, "empleados: " + output + ": Disk full. El disco está lleno.\n");
    }
    fs.Disarm();
    for (const char* kind : kinds) EXPECT_TRUE(failedKinds.count(kind)) << kind;
    std::remove(output.c_str());
}

TEST_F(ExportarTest, AFailedReadOfTheDataFileKeepsTheEarlierSpreadsheet) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1)});
    const std::string output = Path("respaldo.csv");
    ASSERT_EQ(Command({"exportar", data, output}).status, 0);
    const std::string good = ReadBytes(output);
    // The data file is damaged: its last record is cut short.
    WriteBytes(data, ReadBytes(data).substr(0, RecordSize + 100));

    const Run run = Command({"exportar", data, output});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "empleados: " + data +
                           ": Read beyond end of file. El último registro del archivo está cortado: el archivo no es "
                           "un archivo de empleados entero.\n");
    EXPECT_EQ(ReadBytes(output), good);
    EXPECT_EQ(FolderNames(dir_.path().toStdString()), (std::vector<std::string>{"datos.orv", "respaldo.csv"}));
}

}  // namespace

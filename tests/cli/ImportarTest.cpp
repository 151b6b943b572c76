// `empleados importar`: every row checked before anything is written, all
// or nothing at the end of the data file, the window's lock, the round trip.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <random>
#include "CliFixture.h"
#include "operations/EmployeeChanges.h"
#include "data/RecordFile.h"
#include "data/FileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/SparseDataFile.h"

namespace {

class ImportarTest : public CliFixture {
protected:
    static std::string HeaderRow() {
        return "Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,"
               "Horas Extras,Adelantos pedidos,Precio H. Común,Precio H. Extra\r\n";
    }
};

TEST_F(ImportarTest, ExportedRecordsImportedIntoAnEmptyFileHaveTheSameFields) {
    // Every Windows-1252 character but the controls (refused: the window
    // cannot type them), quotes, commas, semicolons, tabs, full-length texts,
    // and numbers of every size the six bytes hold.
    std::mt19937_64 random(80);
    std::vector<TEmpleado> records;
    for (int i = 0; i < 600; ++i) {
        TEmpleado e = PayrollEmployee(i);
        std::string text;
        for (int k = 0; text.size() < 40; ++k) {
            const auto b = static_cast<unsigned char>(1 + (i * 40 + k) % 255);
            const bool control =
                (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
            if (!control) text += static_cast<char>(b);
        }
        (i % 2 ? e.Nombre : e.Cargo).Store(text);
        e.Domicilio.Store("Av. \"18\", 1234;\tapto 2");
        Real48* numbers[] = {&e.HorasComunes, &e.HorasExtras, &e.AdelantosPedidos, &e.PrecioHoraComun,
                             &e.PrecioHoraExtra};
        if (i % 3) {
            for (Real48* n : numbers) {
                const std::uint64_t bits = random();
                std::memcpy(n->Bytes, &bits, 6);
                if (n->Bytes[0] == 0) n->Bytes[0] = 129;
            }
        }
        records.push_back(e);
    }
    const std::string original = WriteData("original.orv", records);
    ASSERT_EQ(Command({"exportar", original, Path("planilla.csv")}).status, 0);
    WriteBytes(Path("nuevo.orv"), "");

    const Run run = Command({"importar", Path("nuevo.orv"), Path("planilla.csv")});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto imported = ReadData(Path("nuevo.orv"));
    ASSERT_EQ(imported.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_TRUE(SameFields(imported[i], records[i])) << i;
}

TEST_F(ImportarTest, AddsAtTheEndTakingTextsAndNumbersAsThePanelDoes) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1)});
    const std::string before = ReadBytes(data);
    WriteBytes(Path("nuevos.csv"),
               "\xEF\xBB\xBF" + HeaderRow() +
                   "José Núñez,\"Rivera 1, apto 2\",099,Cajero,1.234.567-8,1/2/1990,3/4/2020, 160 ,10,,12.5,1e2\r\n"
                   "\r\n"
                   "  blancos  ,,,,,,,-5,.5,1.5E-2,0,0\n");

    const Run run = Command({"importar", data, Path("nuevos.csv")});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string after = ReadBytes(data);
    EXPECT_EQ(after.substr(0, before.size()), before);
    const auto records = ReadData(data);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].Nombre.Text(),
              "Jos\xE9 N\xFA\xF1"
              "ez");
    EXPECT_EQ(records[2].Domicilio.Text(), "Rivera 1, apto 2");
    EXPECT_EQ(records[2].FechaIngreso.Text(), "3/4/2020");
    EXPECT_EQ(Widen(records[2].HorasComunes), 160);
    EXPECT_EQ(Widen(records[2].AdelantosPedidos), 0);  // empty, as an empty edit
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), 12.5L);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 100);
    EXPECT_EQ(records[3].Nombre.Text(), "  blancos  ");  // texts keep their blanks
    EXPECT_EQ(Widen(records[3].HorasComunes), -5);
    EXPECT_EQ(Widen(records[3].HorasExtras), 0.5L);
}

TEST_F(ImportarTest, ThePayColumnsOfAnExportAreNotRead) {
    WriteBytes(Path("planilla.csv"),
               "Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,"
               "Adelantos pedidos,Precio H. Común,Precio H. Extra,Sueldo Bruto,\"I.R.P. (3,25%)\",DISSE (3%),"
               "B.P.S. (13%),Sueldo Líquido\r\n"
               "Ana,,,,,,,10,0,0,5,0,lo que sea,,x,,\r\n");
    const std::string data = WriteData("datos.orv", {});
    const Run run = Command({"importar", data, Path("planilla.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto records = ReadData(data);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Nombre.Text(), "Ana");
    EXPECT_EQ(Widen(records[0].PrecioHoraComun), 5);
}

TEST_F(ImportarTest, EveryRefusedRowIsReportedWithLineAndColumnAndNothingIsWritten) {
    const std::string good = "Ana,,,,,,,1,2,3,4,5\r\n";
    const struct {
        std::string csv;
        std::vector<std::string> problems;  // FILE: is put in front
    } cases[] = {
        {HeaderRow() + good + "Luis,,,,,,,12\xC2\xA0,0,0,0,0\r\n" + "Rosa,,,,,,,0,0,0,12,5,0\r\n",
         {":3:8: «Horas Comunes» no es un número válido: «12\xC2\xA0»",
          ":4:13: la fila tiene 13 columnas; se esperaban 12"}},
        {HeaderRow() + "Ana,,,,,,,0,0,0,\"12,5\",1.5\r\n",
         {":2:12: «Precio H. Extra» «1.5» lleva punto decimal, pero en este archivo la marca decimal es la coma "
          "(no se mezclan)"}},
        {HeaderRow() + "Ana,,,,,,,0,3.75 x,0,0,0\r\n", {":2:9: «Horas Extras» no es un número válido: «3.75 x»"}},
        {HeaderRow() + "Ana,,,,,,,0,0,1e39,0,0\r\n",
         {":2:10: «Adelantos pedidos» es demasiado grande para guardarse: «1e39» (Floating point overflow)"}},
        {HeaderRow() + std::string(41, 'a') + ",,,,,,,0,0,0,0,0\r\n" + "Ana,,,," + std::string(40, 'c') +
             "ñ,,,0,0,0,0,0\r\n",
         {":2:1: «Nombre» tiene 41 caracteres; caben 40", ":3:5: «Cédula» tiene 41 caracteres; caben 40"}},
        {HeaderRow() + "Ana,,中文,,,,,0,0,0,0,0\r\n",
         {":2:3: «Teléfono»: el carácter «中» (U+4E2D) no existe en Windows-1252"}},
        {HeaderRow() + "Ana\xFF,,,,,,,0,0,0,0,0\r\n", {":2:1: «Nombre»: el texto no es UTF-8 válido"}},
        {HeaderRow() + "Ana,,,,,,,0,0,0,0\r\n", {":2:12: la fila tiene 11 columnas; se esperaban 12"}},
        {"Name,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas Comunes,Horas Extras,"
         "Adelantos pedidos,Precio H. Común,Precio H. Extra\r\n" +
             good,
         {":1:1: la cabecera no es la de empleados: se esperaba «Nombre», no «Name»"}},
        {"Nombre,Domicilio\r\nAna,x\r\n",
         {":1:3: la cabecera tiene 2 columnas; se esperaban 12 (o 17, con las del sueldo)",
          ":2:3: la fila tiene 2 columnas; se esperaban 12"}},
        {"", {":1:1: falta la cabecera: el archivo está vacío"}},
        // A quoted line break moves the later lines on.
        {HeaderRow() + "\"Ana\nMaría\",,,,,,,0,0,0,0,0\r\n" + "Eva,,,,,,,x,0,0,0,0\r\n" +
             "\"sin cerrar,,,,,,,0,0,0,0,0\r\n",
         {":2:1: «Nombre» tiene un carácter de control (U+000A, salto de línea), que la ventana no escribe y la "
          "hoja impresa no muestra",
          ":4:8: «Horas Comunes» no es un número válido: «x»", ":5:1: comillas sin cerrar"}},
    };
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0), PayrollEmployee(1), PayrollEmployee(2)});
    const std::string before = ReadBytes(data);
    for (const auto& c : cases) {
        WriteBytes(Path("entrada.csv"), c.csv);
        const Run run = Command({"importar", data, Path("entrada.csv")});
        EXPECT_EQ(run.status, 1) << c.csv;
        std::string expected;
        for (const std::string& p : c.problems) expected += Path("entrada.csv") + p + "\n";
        expected += "empleados: " + Path("entrada.csv") + ": " + std::to_string(c.problems.size()) +
                    (c.problems.size() == 1 ? " problema" : " problemas") + "; no se agregó ningún empleado a " + data +
                    "\n";
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(ReadBytes(data), before) << c.csv;
    }
}

TEST_F(ImportarTest, AFileTheWindowHoldsOpenIsRefusedWithItsMessageForCode32) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0)});
    const std::string before = ReadBytes(data);
    WriteBytes(Path("nuevos.csv"), HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\n");
    TRecordFile window;
    window.Bind(data);
    window.Reopen();

    const Run run = Command({"importar", data, Path("nuevos.csv")});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "empleados: " + data +
                           ": I/O error 32. Otra copia del programa (una ventana u otra orden) tiene abierto el "
                           "archivo; ciérrela y vuelva a intentarlo.\n");
    EXPECT_EQ(ReadBytes(data), before);
    // While the import holds it, the window cannot open it either.
    window.Close();
    ASSERT_EQ(Command({"importar", data, Path("nuevos.csv")}).status, 0);
    EXPECT_EQ(ReadData(data).size(), 2u);
}

TEST_F(ImportarTest, AMissingDataFileIsStartedAndAMissingInputGivesTheProgramsOwnMessage) {
    const std::string data = WriteData("datos.orv", {});
    WriteBytes(Path("nuevos.csv"), HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\n");
    const Run noData = Command({"importar", Path("otro.orv"), Path("nuevos.csv")});
    EXPECT_EQ(noData.status, 0) << noData.err;
    EXPECT_EQ(noData.err, "");
    ASSERT_EQ(ReadData(Path("otro.orv")).size(), 1u);
    // A refused import leaves no new file behind.
    WriteBytes(Path("malo.csv"), HeaderRow() + "Ana,,,,,,,x,2,3,4,5\r\n");
    EXPECT_EQ(Command({"importar", Path("nuevo.orv"), Path("malo.csv")}).status, 1);
    EXPECT_FALSE(Exists(Path("nuevo.orv")));
    const Run noInput = Command({"importar", data, Path("otra.csv")});
    EXPECT_EQ(noInput.status, 1);
    EXPECT_EQ(noInput.err,
              "empleados: " + Path("otra.csv") + ": File not found. No hay ningún archivo con ese nombre.\n");
}

// Opens and closes a data file, as any next command would: an interrupted
// change is settled from the journal.
void SettleByOpening(const std::string& path) {
    TRecordFile file;
    file.Bind(path);
    file.Reopen();
    file.Close();
}

// Every file-system call of an import made to fail in turn: the import either
// adds every row, or reports the failure and leaves the file as it was.
TEST_F(ImportarTest, AFailureAtAnyStepAddsEveryRowOrNone) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 3000; ++i) records.push_back(PayrollEmployee(i));  // more than one write buffer
    const std::string source = WriteData("fuente.orv", records);
    ASSERT_EQ(Command({"exportar", source, Path("planilla.csv")}).status, 0);
    const std::string start = WriteData("datos.orv", {PayrollEmployee(7)});
    const std::string before = ReadBytes(start);

    FailingFileSystem fs;
    ScopedFileSystem installed(fs);
    ASSERT_EQ(Command({"importar", start, Path("planilla.csv")}).status, 0);
    const std::string after = ReadBytes(start);
    ASSERT_EQ(after.size(), before.size() + records.size() * RecordSize);
    const long calls = fs.Calls();

    int reported = 0;
    for (int error : {ENOSPC, EIO}) {
        for (long n = 1; n <= calls; ++n) {
            WriteBytes(start, before);
            fs.FailAt(n, error);
            const Run run = Command({"importar", start, Path("planilla.csv")});
            fs.Disarm();
            // As the next open finds it: an append whose undo failed too is
            // taken back there, from its journal.
            SettleByOpening(start);
            const std::string now = ReadBytes(start);
            if (run.status == 0) {
                EXPECT_EQ(now, after) << "call " << n << " " << (fs.FailedCall() ? fs.FailedCall() : "");
                continue;
            }
            ++reported;
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(now, before) << "call " << n << " " << fs.FailedCall() << ": " << run.err;
            EXPECT_NE(run.err.find(error == ENOSPC ? "Disk full." : "I/O error 31."), std::string::npos)
                << "call " << n << " " << fs.FailedCall() << ": " << run.err;
        }
    }
    EXPECT_GT(reported, 10);
}

// The spreadsheet is read twice: a second reading that differs from the
// checked one (the file changed in between) adds nothing.
TEST_F(ImportarTest, ASpreadsheetThatChangesBetweenTheCheckAndTheAppendAddsNothing) {
    const std::string rows = "Ana,,,,,,,1,2,3,4,5\r\nLuis,,,,,,,1,2,3,4,5\r\n";
    const struct {
        std::string secondReading;
    } cases[] = {
        {HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\n"},                          // a row fewer
        {HeaderRow() + rows + "Eva,,,,,,,1,2,3,4,5\r\n"},                   // a row more
        {HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\nLuis,,,,,,,x,2,3,4,5\r\n"},  // a bad row
        {""},                                                               // a pipe read twice
    };
    for (const auto& c : cases) {
        const std::string data = WriteData("datos.orv", {PayrollEmployee(0)});
        const std::string before = ReadBytes(data);
        const std::string csv = Path("nuevos.csv");
        WriteBytes(csv, HeaderRow() + rows);
        class Swapping : public FileSystem {
        public:
            Swapping(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
            int Open(const char* path, int flags, mode_t mode) override {
                if (path == path_ && ++opens_ == 2) WriteBytes(path_, bytes_);
                return FileSystem::Open(path, flags, mode);
            }

        private:
            std::string path_, bytes_;
            int opens_ = 0;
        } fs(csv, c.secondReading);
        ScopedFileSystem installed(fs);

        const Run run = Command({"importar", data, csv});

        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "empleados: " + csv +
                               ": no se leyó igual las dos veces (¿cambió mientras se importaba?); "
                               "no se agregó ningún empleado.\n");
        EXPECT_EQ(ReadBytes(data), before);
    }
}

// The records are on the disk when the import returns: the data file is
// synced after its last write.
TEST_F(ImportarTest, TheAppendIsSyncedAfterItsLastWrite) {
    class Recording : public FileSystem {
    public:
        ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override {
            calls.push_back({"PWrite", fd});
            return FileSystem::PWrite(fd, b, s, o);
        }
        int Sync(int fd) override {
            calls.push_back({"Sync", fd});
            return FileSystem::Sync(fd);
        }
        std::vector<std::pair<std::string, int>> calls;
    } fs;
    const std::string data = WriteData("datos.orv", {});
    TRecordFile file;
    file.Bind(data);
    file.Reopen();
    {
        ScopedFileSystem installed(fs);
        int left = 2000;
        AppendImportedRows(file, 2000, [&](TEmpleado& e) {
            e = PayrollEmployee(left);
            return left-- > 0;
        });
    }
    // The data file is the one written most (the journal takes a few small writes).
    std::map<int, int> writes;
    for (const auto& [call, fd] : fs.calls)
        if (call == "PWrite") ++writes[fd];
    ASSERT_FALSE(writes.empty());
    const int dataFd = std::max_element(writes.begin(), writes.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    EXPECT_GT(writes[dataFd], 1) << "written in more than one piece";
    const auto lastWrite = std::find(fs.calls.rbegin(), fs.calls.rend(), std::pair<std::string, int>{"PWrite", dataFd});
    const auto lastSync = std::find(fs.calls.rbegin(), fs.calls.rend(), std::pair<std::string, int>{"Sync", dataFd});
    ASSERT_NE(lastSync, fs.calls.rend()) << "the data file was never synced";
    EXPECT_LT(lastSync - fs.calls.rbegin(), lastWrite - fs.calls.rbegin()) << "synced after its last write";
    EXPECT_EQ(ReadData(data).size(), 2000u);
}

// Files of 2 GiB and more, whose record positions a 32-bit product wraps
// round: the row goes after the last record, and nothing inside the file is
// touched, whatever the count.
TEST_F(ImportarTest, OneRowIntoAFilePast2GiBIsAddedAtByte318TimesTheCount) {
    const std::string one = WriteData("uno.orv", {PayrollEmployee(7)});
    ASSERT_EQ(Command({"exportar", one, Path("fila.csv")}).status, 0);
    const std::string data = Path("grande.orv");
    for (const std::int64_t records : WrappingRecordCounts()) {
        SCOPED_TRACE(records);
        if (!MakeSparseDataFile(data, records, PayrollEmployee(0), PayrollEmployee(1)))
            GTEST_SKIP() << "no sparse file of " << records * RecordSize << " bytes here";

        const Run run = Command({"importar", data, Path("fila.csv")});

        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(NothingWrittenInside(data, records, PayrollEmployee(0), PayrollEmployee(1)));
        EXPECT_EQ(FileSizeOf(data), (records + 1) * static_cast<std::int64_t>(RecordSize));
        EXPECT_TRUE(SameFields(RecordAt(data, records), PayrollEmployee(7)));
        ASSERT_EQ(std::remove(data.c_str()), 0);
    }
}

// The journal lives in the state folder under the home folder: when that
// fails, the message names the file that failed there, not the data file.
// A disk that cannot take the data file's journal: the message names the
// journal, the file that failed, not the data file it was for.
class JournalRefused : public FileSystem {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && std::string(path).find(".diario") != std::string::npos) {
            errno = ENOSPC;
            return -1;
        }
        return FileSystem::Open(path, flags, mode);
    }
};

TEST_F(ImportarTest, AFailureOfTheJournalNamesThatFileNotTheDataFile) {
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0)});
    const std::string before = ReadBytes(data);
    const std::string one = WriteData("uno.orv", {PayrollEmployee(7)});
    ASSERT_EQ(Command({"exportar", one, Path("fila.csv")}).status, 0);

    JournalRefused full;
    Run run;
    {
        ScopedFileSystem scope(full);
        run = Command({"importar", data, Path("fila.csv")});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("empleados: " + Path(".datos.orv.diario") + ": Disk full.", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find(data), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(data), before);
}

}  // namespace

// `empleados importar`: every row checked before anything is written, all
// or nothing at the end of the data file, the window's lock, the round trip.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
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
        // A problem in the last row of a long file: the rows before it,
        // good and already kept for the append, are not added either.
        {HeaderRow() +
             [&] {
                 std::string rows;
                 for (int i = 0; i < 9000; ++i) rows += good;
                 return rows;
             }() +
             "Eva,,,,,,,x,0,0,0,0\r\n",
         {":9002:8: «Horas Comunes» no es un número válido: «x»"}},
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
        EXPECT_EQ(run.status, 1) << c.csv.substr(0, 400);
        std::string expected;
        for (const std::string& p : c.problems) expected += Path("entrada.csv") + p + "\n";
        expected += "empleados: " + Path("entrada.csv") + ": " + std::to_string(c.problems.size()) +
                    (c.problems.size() == 1 ? " problema" : " problemas") + "; no se agregó ningún empleado a " + data +
                    "\n";
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(ReadBytes(data), before) << c.csv.substr(0, 400);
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

// The file is read once, while it is checked: what becomes of it after
// that reading (rewritten, emptied) changes nothing of what is added.
TEST_F(ImportarTest, TheInputIsReadOnceWhateverBecomesOfItAfterwards) {
    const std::string rows = "Ana,,,,,,,1,2,3,4,5\r\nLuis,,,,,,,1,2,3,4,5\r\n";
    const struct {
        std::string afterReading;
    } cases[] = {
        {HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\n"},                          // a row fewer
        {HeaderRow() + rows + "Eva,,,,,,,1,2,3,4,5\r\n"},                   // a row more
        {HeaderRow() + "Ana,,,,,,,1,2,3,4,5\r\nLuis,,,,,,,x,2,3,4,5\r\n"},  // a bad row
        {""},                                                               // emptied
    };
    for (const auto& c : cases) {
        const std::string data = WriteData("datos.orv", {PayrollEmployee(0)});
        const std::string csv = Path("nuevos.csv");
        WriteBytes(csv, HeaderRow() + rows);
        // Rewrites the file once its reader closes it.
        class Rewriting : public FileSystem {
        public:
            Rewriting(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
            int Open(const char* path, int flags, mode_t mode) override {
                const int fd = FileSystem::Open(path, flags, mode);
                if (path == path_ && fd >= 0) {
                    ++opens;
                    reading_ = fd;
                }
                return fd;
            }
            int Close(int fd) override {
                const int result = FileSystem::Close(fd);
                if (fd == reading_) {
                    reading_ = -1;
                    WriteBytes(path_, bytes_);
                }
                return result;
            }
            int opens = 0;

        private:
            std::string path_, bytes_;
            int reading_ = -1;
        } fs(csv, c.afterReading);
        Run run;
        {
            ScopedFileSystem installed(fs);
            run = Command({"importar", data, csv});
        }

        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(fs.opens, 1);
        EXPECT_EQ(ReadBytes(csv), c.afterReading) << "the file was rewritten after its reading";
        const auto records = ReadData(data);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_TRUE(SameFields(records[0], PayrollEmployee(0)));
        EXPECT_EQ(records[1].Nombre.Text(), "Ana");
        EXPECT_EQ(records[2].Nombre.Text(), "Luis");
        EXPECT_EQ(Widen(records[2].HorasComunes), 1);
    }
}

// A pipe can be read only once: `importar DATOS.orv <(...)`, or a FIFO.
TEST_F(ImportarTest, AFifoIsImported) {
    const std::string fifo = Path("tubo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string csv = HeaderRow();
    for (int i = 0; i < 9000; ++i)
        csv += "Empleado " + std::to_string(i) + ",,,,,,," + std::to_string(i) + ",0,0,0,0\r\n";
    const std::string data = WriteData("datos.orv", {PayrollEmployee(0)});
    std::atomic<bool> written = false;
    std::thread writer([&] {
        // A reader that goes away fails the write (EPIPE) instead of ending the tests.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            written = true;
            return;
        }
        for (std::size_t done = 0; done < csv.size();) {
            const ssize_t wrote = ::write(fd, csv.data() + done, csv.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
        written = true;
    });

    const Run run = Command({"importar", data, fifo});

    // An import that read to the end has let the writer finish; after a
    // failure, whatever it left unread is read here until the writer ends.
    while (run.status != 0 && !written) {
        const int drain = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (drain < 0) break;
        ::fcntl(drain, F_SETFL, O_RDONLY);
        char buffer[65536];
        while (::read(drain, buffer, sizeof buffer) > 0) {}
        ::close(drain);
    }
    writer.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto records = ReadData(data);
    ASSERT_EQ(records.size(), 9001u);
    EXPECT_TRUE(SameFields(records[0], PayrollEmployee(0)));
    for (int i : {0, 4095, 4096, 8999}) {
        EXPECT_EQ(records[i + 1].Nombre.Text(), "Empleado " + std::to_string(i));
        EXPECT_EQ(Widen(records[i + 1].HorasComunes), i);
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

// $TMPDIR for the lifetime of the object.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& path) {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScopedTmpDir() {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    std::optional<std::string> saved_;
};

// The real file system, watching the import's spill: the files without a
// name (O_TMPFILE) it opens, refused in the folders chosen; the files made
// under a fresh name; and, of the spill's own calls, one made to fail.
class SpillDisk : public FileSystem {
public:
    std::map<std::string, int> refused;  // folder -> errno of an O_TMPFILE open there
    std::string failing;                 // "Open", "MakeUniqueFile", "Unlink", "PWrite", "PRead"
    int failingNth = 0;                  // which of the spill's calls of that kind, from 1
    int failingError = 0;

    struct Spill {
        std::string how;  // "O_TMPFILE" or "mkstemp"
        std::string folder;
        mode_t mode = 0;
    };
    std::vector<Spill> spills;
    int spillSyncs = 0;
    std::string madeName;  // the last name MakeUniqueFile chose

    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) != O_TMPFILE) return FileSystem::Open(path, flags, mode);
        if (const auto it = refused.find(path); it != refused.end()) {
            errno = it->second;
            return -1;
        }
        if (Fails("Open")) return -1;
        return Watched(FileSystem::Open(path, flags, mode), "O_TMPFILE", path);
    }
    int MakeUniqueFile(char* pattern, int flags) override {
        if (Fails("MakeUniqueFile")) return -1;
        const int fd = FileSystem::MakeUniqueFile(pattern, flags);
        if (fd >= 0) madeName = pattern;
        const std::string name = pattern;
        return Watched(fd, "mkstemp", name.substr(0, name.rfind('/')));
    }
    int Unlink(const char* path) override {
        if (path == madeName && Fails("Unlink")) return -1;
        return FileSystem::Unlink(path);
    }
    ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (fd == spill_ && Fails("PWrite")) return -1;
        return FileSystem::PWrite(fd, buffer, size, offset);
    }
    ssize_t PRead(int fd, void* buffer, size_t size, off_t offset) override {
        if (fd == spill_ && Fails("PRead")) return -1;
        return FileSystem::PRead(fd, buffer, size, offset);
    }
    int Sync(int fd) override {
        if (fd == spill_) ++spillSyncs;
        return FileSystem::Sync(fd);
    }
    int Close(int fd) override {
        if (fd == spill_) spill_ = -1;
        return FileSystem::Close(fd);
    }

private:
    bool Fails(const std::string& call) {
        if (call != failing || ++calls_ != failingNth) return false;
        errno = failingError;
        return true;
    }
    int Watched(int fd, const std::string& how, const std::string& folder) {
        if (fd < 0) return fd;
        struct stat info {};
        ::fstat(fd, &info);
        spills.push_back({how, folder, info.st_mode & 07777});
        spill_ = fd;
        return fd;
    }
    int spill_ = -1;
    int calls_ = 0;
};

// The names in a folder.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Imports of more rows than the spill holds in memory, with the spill's
// folders: the data file's, and a $TMPDIR of the test's own.
class ImportarSpillTest : public ImportarTest {
protected:
    static constexpr int Rows = 9000;  // two full spill buffers and part of a third

    void SetUp() override {
        std::vector<TEmpleado> records;
        for (int i = 0; i < Rows; ++i) records.push_back(PayrollEmployee(i));
        const std::string source = WriteData("fuente.orv", records);
        ASSERT_EQ(Command({"exportar", source, Path("planilla.csv")}).status, 0);
        ASSERT_EQ(std::remove(source.c_str()), 0);
        dataFolder_ = std::filesystem::canonical(dir_.path().toStdString());
        tmp_ = Path("tmp");
        ASSERT_EQ(::mkdir(tmp_.c_str(), 0700), 0);
        tmp_ = std::filesystem::canonical(tmp_);
    }

    std::string dataFolder_;
    std::string tmp_;
};

TEST_F(ImportarSpillTest, GoesBesideTheDataFileElseToTmpdirUnnamedElseUnderANameUnlinkedAtOnce) {
    const struct {
        std::string what;
        std::map<std::string, int> refused;  // "data" or "tmp" -> errno of O_TMPFILE there
        std::string how;
        std::string where;  // "data" or "tmp"
    } cases[] = {
        {"the data file's folder", {}, "O_TMPFILE", "data"},
        {"a file system without O_TMPFILE", {{"data", EOPNOTSUPP}}, "O_TMPFILE", "tmp"},
        {"a folder the account may not write in", {{"data", EACCES}}, "O_TMPFILE", "tmp"},
        {"a read-only disk, and no O_TMPFILE in $TMPDIR", {{"data", EROFS}, {"tmp", EOPNOTSUPP}}, "mkstemp", "tmp"},
        {"neither folder takes O_TMPFILE", {{"data", EISDIR}, {"tmp", EINVAL}}, "mkstemp", "tmp"},
    };
    const ScopedTmpDir tmpdir(tmp_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = WriteData("datos.orv", {PayrollEmployee(Rows)});
        const std::string before = ReadBytes(data);
        const std::set<std::string> namesBefore = NamesIn(dataFolder_);
        SpillDisk disk;
        for (const auto& [folder, error] : c.refused) disk.refused[folder == "data" ? dataFolder_ : tmp_] = error;
        Run run;
        {
            ScopedFileSystem installed(disk);
            run = Command({"importar", data, Path("planilla.csv")});
        }

        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(disk.spills.size(), 1u);
        EXPECT_EQ(disk.spills[0].how, c.how);
        EXPECT_EQ(disk.spills[0].folder, c.where == "data" ? dataFolder_ : tmp_);
        EXPECT_EQ(disk.spills[0].mode, 0600u);
        EXPECT_EQ(disk.spillSyncs, 0) << "scratch is never synced";
        const std::string after = ReadBytes(data);
        EXPECT_EQ(after.substr(0, before.size()), before);
        const auto records = ReadData(data);
        ASSERT_EQ(records.size(), Rows + 1u);
        for (int i = 0; i < Rows; ++i) ASSERT_TRUE(SameFields(records[i + 1], PayrollEmployee(i))) << i;
        EXPECT_EQ(NamesIn(dataFolder_), namesBefore);
        EXPECT_TRUE(NamesIn(tmp_).empty());
    }
}

// Each of the spill's calls failing: the message names the spill by its
// folder (or the file left under a name), and says why; the data file is as
// it was when the import returns (an append begun is undone at once, not
// left for the next open), a data file the import started is gone, and
// nothing is left in either folder.
TEST_F(ImportarSpillTest, AFailureOfTheSpillIsToldAndAddsNothing) {
    const std::string full = "Disk full. El disco está lleno.";
    const std::string broken = "I/O error 31. El disco falló al leer o escribir.";
    const std::map<std::string, int> noTmpfile = {{"data", EOPNOTSUPP}, {"tmp", EOPNOTSUPP}};
    const struct {
        std::string what;
        std::map<std::string, int> refused;
        std::string call;
        int nth;
        int error;
        std::string named;  // "data", "tmp" or "made": the name left behind
        std::string message;
        bool newDataFile = false;
    } cases[] = {
        {"no file without a name beside the data file", {}, "Open", 1, ENOSPC, "data", full},
        {"the first write, while the rows are checked", {}, "PWrite", 1, ENOSPC, "data", full},
        {"the first write, into a data file the import started", {}, "PWrite", 1, ENOSPC, "data", full, true},
        {"the last write, once every row is checked", {}, "PWrite", 3, EIO, "data", broken},
        {"the first read, before the data file is touched", {}, "PRead", 1, EIO, "data", broken},
        {"a read once part of the rows is in the data file", {}, "PRead", 2, EIO, "data", broken},
        {"no file without a name in $TMPDIR either", {{"data", EOPNOTSUPP}}, "Open", 1, ENOSPC, "tmp", full},
        {"a write in $TMPDIR", {{"data", EINVAL}}, "PWrite", 2, ENOSPC, "tmp", full},
        {"no new file in $TMPDIR", noTmpfile, "MakeUniqueFile", 1, ENOSPC, "tmp", full},
        {"a write to the file made there", noTmpfile, "PWrite", 1, ENOSPC, "tmp", full},
        {"a read of the file made there", noTmpfile, "PRead", 3, EIO, "tmp", broken},
        {"its name not removed", noTmpfile, "Unlink", 1, EIO, "made", broken},
    };
    const ScopedTmpDir tmpdir(tmp_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = Path("datos.orv");
        std::string before;
        if (c.newDataFile) {
            std::remove(data.c_str());
        } else {
            WriteData("datos.orv", {PayrollEmployee(Rows)});
            before = ReadBytes(data);
        }
        const std::set<std::string> namesBefore = NamesIn(dataFolder_);
        SpillDisk disk;
        for (const auto& [folder, error] : c.refused) disk.refused[folder == "data" ? dataFolder_ : tmp_] = error;
        disk.failing = c.call;
        disk.failingNth = c.nth;
        disk.failingError = c.error;
        Run run;
        {
            ScopedFileSystem installed(disk);
            run = Command({"importar", data, Path("planilla.csv")});
        }

        EXPECT_EQ(run.status, 1);
        const std::string named = c.named == "made"   ? disk.madeName
                                  : c.named == "data" ? dataFolder_ + " (archivo temporal de la importación)"
                                                      : tmp_ + " (archivo temporal de la importación)";
        EXPECT_EQ(run.err, "empleados: " + named + ": " + c.message + "\n");
        if (c.newDataFile)
            EXPECT_FALSE(Exists(data));
        else
            EXPECT_EQ(ReadBytes(data), before);
        EXPECT_EQ(NamesIn(dataFolder_), namesBefore);
        if (c.named == "made") {
            // The file the failed unlink left is empty: no record was written to it.
            EXPECT_EQ(NamesIn(tmp_), std::set<std::string>{disk.madeName.substr(tmp_.size() + 1)});
            EXPECT_EQ(ReadBytes(disk.madeName), "");
            ASSERT_EQ(std::remove(disk.madeName.c_str()), 0);
        } else {
            EXPECT_TRUE(NamesIn(tmp_).empty());
        }
    }
}

// An import into a file that did not exist, cut off by a signal while it
// still reads its rows (Ctrl+C, a hang-up, a closed pipe): no empty data
// file is left where there was none. A signal the caller ignores stays so.
TEST_F(ImportarTest, AnImportIntoANewFileCutOffByASignalLeavesNoDataFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        const std::string data = Path("nueva-" + std::to_string(signal) + ".orv");
        const std::string fifo = Path("filas-" + std::to_string(signal));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a program started from a shell: the signals at their default
            // (this test process, or a test run before it, may ignore SIGPIPE
            // or hold some), and never waiting forever should the signal be
            // lost: the alarm ends it, and the status says so.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
            ::alarm(120);
            std::ostringstream out, err;
            ::_exit(RunCommandLine({"importar", data, fifo}, out, err));
        }
        // The header and one row; the rest never comes.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string rows =
            "Nombre,Domicilio,Teléfono,Cargo,Cédula,Fecha Nacimiento,Fecha Ingreso,Horas "
            "Comunes,Horas Extras,Adelantos pedidos,Precio H. Común,Precio H. Extra\n"
            "Ana,Rivera 1,099,Cajera,1.234.567-8,1/1/1980,1/1/2020,10,0,0,50,75\n";
        ASSERT_EQ(::write(writer, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
        while (!Exists(data)) std::this_thread::yield();  // the import has started its new file
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ": status " << status;
        EXPECT_FALSE(Exists(data)) << "signal " << signal << ": an empty data file was left";
    }
}

}  // namespace

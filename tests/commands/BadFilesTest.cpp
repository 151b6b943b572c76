// Data files the program never wrote: cut records, length bytes above 40,
// records of all zeros or all ones, every exponent byte of the six-byte
// reals, a folder, a file the user may not touch, a file that goes away or is
// replaced, files past 2 GiB. Every command either works or ends in the
// program's error box; none writes where it must not.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include "CommandsFixture.h"
#include "data/Real48.h"
#include "platform/Printer.h"
#include "platform/SpeedButton.h"
#include "data/Windows1252Text.h"
#include "print/FakeCanvas.h"
#include "support/SparseDataFile.h"

namespace {

const QString AccessDenied = QStringLiteral("File access denied.");
const QString ReadBeyondEnd = QStringLiteral("Read beyond end of file.");
const QString Overflow = QStringLiteral("Floating point overflow.");
const QString NegativePosition = QStringLiteral("I/O error 131.");

QByteArray Concat(const std::vector<TEmpleado>& records) {
    QByteArray bytes;
    for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    return bytes;
}

TEmpleado RecordAt(const QByteArray& bytes, qsizetype index) {
    TEmpleado record;
    std::memcpy(&record, bytes.constData() + index * qsizetype(RecordSize), RecordSize);
    return record;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

constexpr ShortString40 TEmpleado::*TextFields[] = {
    &TEmpleado::Nombre,       &TEmpleado::Telefono, &TEmpleado::Domicilio, &TEmpleado::FechaNacimiento,
    &TEmpleado::FechaIngreso, &TEmpleado::Cedula,   &TEmpleado::Cargo};
constexpr Real48 TEmpleado::*NumberFields[] = {&TEmpleado::HorasComunes, &TEmpleado::HorasExtras,
                                               &TEmpleado::AdelantosPedidos, &TEmpleado::PrecioHoraComun,
                                               &TEmpleado::PrecioHoraExtra};

// What a modification that touched nothing must keep: every text as read
// and every number's six bytes.
void ExpectSameFields(const TEmpleado& now, const TEmpleado& before, const std::string& what) {
    for (auto field : TextFields) EXPECT_EQ((now.*field).Text(), (before.*field).Text()) << what;
    for (auto field : NumberFields) EXPECT_EQ(0, std::memcmp((now.*field).Bytes, (before.*field).Bytes, 6)) << what;
}

class BadFilesTest : public CommandsFixture {
protected:
    BadFilesTest() { UseFakePrinter(); }

    void UseFakePrinter() { PrintOnFakeCanvas(*form, printLog); }

    // A freshly started program, with `path` chosen in "&Abrir".
    void RestartOn(const QString& path) {
        form.reset();
        dialogs.Forget();
        printLog = FakeCanvasLog{};
        form = std::make_unique<TForm1>(application);
        UseFakePrinter();
        dataPath = path;
        OpenDataFile(path);
    }
    void RestartWith(const QByteArray& bytes) {
        const QString path = HomePath() + "/empleados.orv";
        WriteBytes(path, bytes);
        RestartOn(path);
    }

    // The commands a user can run on a data file, each from its mode button.
    // A mode button that is down would come up on a press: start its mode afresh.
    void Start(TSpeedButton* mode) {
        if (mode->Down())
            Press(mode == Control<TSpeedButton>(*form, "SpeedButton8") ? Control<TSpeedButton>(*form, "SpeedButton3")
                                                                       : Control<TSpeedButton>(*form, "SpeedButton8"));
        Press(mode);
    }
    // After a set-up that failed, Button1 may not be there to click.
    void CommitIfShown() {
        if (!form->CommitButton()->isHidden() && form->CommitButton()->isEnabled()) Commit();
    }
    void Find(const QString& name) {
        Start(Control<TSpeedButton>(*form, "SpeedButton5"));
        Type(1, name);
        CommitIfShown();
    }
    void Delete(const QString& name) {
        Start(Control<TSpeedButton>(*form, "SpeedButton6"));
        Type(1, name);
        dialogs.messageBoxAnswers.push_back(IDYES);
        CommitIfShown();
    }
    // Finds the employee and saves it back without touching a field.
    void Modify(const QString& name) {
        const size_t boxes = ErrorBoxes().size();
        Start(Control<TSpeedButton>(*form, "SpeedButton7"));
        Type(1, name);
        CommitIfShown();
        if (!Control<QLineEdit>(*form, "Edit2")->isHidden() && ErrorBoxes().size() == boxes) CommitIfShown();
    }
    void PrintOne(const QString& name) {
        Start(Control<TSpeedButton>(*form, "SpeedButton8"));
        dialogs.inputAnswers.push_back(name);
        dialogs.confirmAnswers.push_back(ModalResult::Yes);
        dialogs.printAnswers.push_back(HomePath() + "/salida.pdf");
        Click(Control<QPushButton>(*form, "Button8"));
    }
    void PrintAll(const QString&) {
        Start(Control<TSpeedButton>(*form, "SpeedButton8"));
        dialogs.messageBoxAnswers.push_back(IDOK);
        dialogs.messageBoxAnswers.push_back(IDOK);
        dialogs.printAnswers.push_back(HomePath() + "/salida.pdf");
        Click(Control<QPushButton>(*form, "Button9"));
    }
    // Listado, then ">" until the end is passed or a box shows.
    void Walk(const QString&) {
        Start(Control<TSpeedButton>(*form, "SpeedButton4"));
        for (int i = 0; i < 10 && form->State.Limite != "si" && ErrorBoxes().empty(); ++i)
            Click(Control<QPushButton>(*form, "Button3"));
    }
    void Add(const QString& name) {
        Start(Control<TSpeedButton>(*form, "SpeedButton3"));
        Type(1, name);
        CommitIfShown();
    }

    // The one error box shown, or "" when none was.
    QString OnlyError() const {
        const auto boxes = ErrorBoxes();
        EXPECT_LE(boxes.size(), 1u);
        return boxes.empty() ? QString() : boxes.front();
    }
    bool Printed(const QString& line) const { return printLog.Printed(line); }

    using Command = void (BadFilesTest::*)(const QString&);
    struct NamedCommand {
        const char* name;
        Command run;
    };
    static constexpr NamedCommand EveryCommand[] = {{"Listado", &BadFilesTest::Walk},
                                                    {"Buscar", &BadFilesTest::Find},
                                                    {"Borrado", &BadFilesTest::Delete},
                                                    {"Modificar", &BadFilesTest::Modify},
                                                    {"Imprimir Empleado", &BadFilesTest::PrintOne},
                                                    {"Imprimir todos", &BadFilesTest::PrintAll},
                                                    {"Ingreso", &BadFilesTest::Add}};

    // Runs every command on `path` from a fresh program; each must end in the
    // error box with `error` (and no other box) and leave `path` as it was.
    void ExpectEveryCommandRefused(const QString& path, const QString& error) {
        const QByteArray before = Bytes(path);
        for (const auto& command : EveryCommand) {
            RestartOn(path);
            ASSERT_TRUE(ErrorBoxes().empty()) << command.name << ": the start and \"&Abrir\" open nothing";
            (this->*command.run)(QStringLiteral("Ana"));
            const auto boxes = ErrorBoxes();
            ASSERT_FALSE(boxes.empty()) << command.name;
            for (const auto& box : boxes) EXPECT_EQ(box, error) << command.name;
            EXPECT_EQ(dialogs.Messages().size(), boxes.size()) << command.name << ": no other box";
            EXPECT_EQ(printLog.documents, 0) << command.name;
            EXPECT_EQ(Bytes(path), before) << command.name;
        }
    }

    FakeCanvasLog printLog;
};

// ---------------------------------------------------------------- malformed contents

struct MalformedCase {
    const char* name;
    QByteArray bytes;
    std::string lookedFor;  // Windows-1252 bytes of the name the scans look for
    QString scanError;      // find, delete, modify and print-one ("" for none)
    QString walkError;      // Listado and ">" to the end
    QString printAllError;
    QString printOneError;  // when the scan finds the name
};

QByteArray PartialLastRecord() { return Concat({Record("Ana"), Record("Luis")}) + QByteArray(100, 'x'); }

// Three records whose texts carry length bytes of 41, 200 and 255 over 40
// characters each.
QByteArray LongLengthBytes() {
    std::vector<TEmpleado> records(3);
    const std::uint8_t lengths[] = {41, 200, 255};
    for (int i = 0; i < 3; ++i) {
        int k = 0;
        for (auto field : TextFields) {
            ShortString40& text = records[i].*field;
            text.Length = lengths[i];
            for (int c = 0; c < 40; ++c) text.Chars[c] = static_cast<std::uint8_t>('A' + (i * 7 + k + c) % 26);
            ++k;
        }
        Narrow(8, records[i].HorasComunes);
        Narrow(12.5L, records[i].PrecioHoraComun);
    }
    return Concat(records);
}

std::string NameOf(const QByteArray& bytes, int index) { return RecordAt(bytes, index).Nombre.Text(); }

std::vector<MalformedCase> MalformedCases() {
    const QByteArray zero(RecordSize, '\0');
    const QByteArray ones(RecordSize, '\xFF');
    const QByteArray ana = Concat({Record("Ana")});
    const QByteArray longLengths = LongLengthBytes();
    return {
        {"PartialLastRecord", PartialLastRecord(), "Ana", ReadBeyondEnd, ReadBeyondEnd, ReadBeyondEnd, ""},
        {"OneByte", QByteArray(1, '\x07'), "Ana", ReadBeyondEnd, "", "", ""},
        {"LengthBytesAbove40", longLengths, NameOf(longLengths, 1), "", "", "", ""},
        {"AllZeroRecords", zero + ana + zero, "", "", "", "", ""},
        {"AllOnesRecords", ones + ana + ones, std::string(40, '\xFF'), "", "", Overflow, Overflow},
    };
}

// The index of the last record named `name`, or -1.
qsizetype LastMatch(const QByteArray& bytes, const std::string& name) {
    qsizetype match = -1;
    for (qsizetype i = 0; i < bytes.size() / qsizetype(RecordSize); ++i)
        if (RecordAt(bytes, i).Nombre.View() == name) match = i;
    return match;
}

TEST_F(BadFilesTest, MalformedContentsWorkOrEndInTheErrorBoxWithoutStrayWrites) {
    for (const MalformedCase& c : MalformedCases()) {
        const QByteArray& before = c.bytes;
        const QString name = FromWindows1252(c.lookedFor);
        const qsizetype count = before.size() / qsizetype(RecordSize);
        const qsizetype match = LastMatch(before, c.lookedFor);
        const bool found = c.scanError.isEmpty() && match >= 0;
        SCOPED_TRACE(c.name);

        RestartWith(before);
        Walk(name);
        EXPECT_EQ(OnlyError(), c.walkError);
        EXPECT_EQ(Control<QLabel>(*form, "Label15")->text(), QString::number(count));
        EXPECT_EQ(Bytes(dataPath), before) << "Listado";

        RestartWith(before);
        Find(name);
        EXPECT_EQ(OnlyError(), c.scanError);
        if (found) {
            EXPECT_EQ(form->TypedName()->text(), name);
            EXPECT_EQ(ToWindows1252(Control<QLineEdit>(*form, "Edit2")->text()),
                      RecordAt(before, match).Domicilio.Text());
            EXPECT_TRUE(Notices().empty());
        }
        EXPECT_EQ(Bytes(dataPath), before) << "Buscar";

        RestartWith(before);
        Delete(name);
        EXPECT_EQ(OnlyError(), c.scanError);
        if (found)
            EXPECT_EQ(Bytes(dataPath), QByteArray(before).remove(match * RecordSize, RecordSize)) << "Borrado";
        else
            EXPECT_EQ(Bytes(dataPath), before) << "Borrado";

        RestartWith(before);
        Modify(name);
        EXPECT_EQ(OnlyError(), c.scanError);
        const QByteArray modified = Bytes(dataPath);
        if (found) {
            ASSERT_EQ(modified.size(), before.size());
            for (qsizetype i = 0; i < count; ++i) {
                if (i == match)
                    ExpectSameFields(RecordAt(modified, i), RecordAt(before, i), "Modificar");
                else
                    EXPECT_EQ(modified.mid(i * RecordSize, RecordSize), before.mid(i * RecordSize, RecordSize));
            }
        } else {
            EXPECT_EQ(modified, before) << "Modificar";
        }

        RestartWith(before);
        PrintOne(name);
        EXPECT_EQ(OnlyError(), found ? c.printOneError : c.scanError);
        EXPECT_EQ(printLog.documents, found ? 1 : 0);
        EXPECT_EQ(printLog.documentsEnded, printLog.documents) << "the job is finished, not left open";
        if (found) EXPECT_TRUE(Printed(QStringLiteral("                    Nombre Completo : ") + name));
        EXPECT_EQ(Bytes(dataPath), before) << "Imprimir Empleado";

        RestartWith(before);
        PrintAll(name);
        EXPECT_EQ(OnlyError(), c.printAllError);
        if (count == 0)
            EXPECT_EQ(Notices(), std::vector<QString>{"El Archivo esta vacío, no hay nada que Imprimir"});
        else
            EXPECT_EQ(printLog.documents, 1);
        EXPECT_EQ(printLog.documentsEnded, printLog.documents);
        EXPECT_EQ(Bytes(dataPath), before) << "Imprimir todos";

        // A new employee goes right after the last whole record.
        RestartWith(before);
        Add(QStringLiteral("Nuevo"));
        EXPECT_EQ(OnlyError(), QString());
        EXPECT_EQ(Bytes(dataPath), before.left(count * RecordSize) + Concat({Record("Nuevo")})) << "Ingreso";
    }
}

// ---------------------------------------------------------------- six-byte reals

// Record e holds "E<e>" and five numbers of exponent byte e, each with its
// own fraction bits; odd exponents are negative.
std::vector<TEmpleado> EveryExponent() {
    std::vector<TEmpleado> records;
    for (int e = 0; e < 256; ++e) {
        TEmpleado record = Record("E" + std::to_string(e));
        int k = 0;
        for (auto field : NumberFields) {
            Real48& number = record.*field;
            number.Bytes[0] = static_cast<std::uint8_t>(e);
            for (int b = 1; b <= 5; ++b) number.Bytes[b] = static_cast<std::uint8_t>(0x37 * (b + k) + e);
            number.Bytes[5] = static_cast<std::uint8_t>((number.Bytes[5] & 0x7F) | (e % 2 ? 0x80 : 0));
            ++k;
        }
        records.push_back(record);
    }
    return records;
}

// The value of six bytes, worked out from the layout alone.
long double ValueOf(const Real48& number) {
    if (number.Bytes[0] == 0) return 0;
    unsigned long long fraction = number.Bytes[5] & 0x7F;
    for (int b = 4; b >= 1; --b) fraction = (fraction << 8) | number.Bytes[b];
    const long double magnitude =
        std::ldexp(static_cast<long double>((1ULL << 39) | fraction), number.Bytes[0] - 129 - 39);
    return (number.Bytes[5] & 0x80) ? -magnitude : magnitude;
}

// A number shown right-aligned in `width`, rounded to whole units: below
// 10^18 exactly, above within the 18 digits the program writes.
void ExpectShows(const QString& shown, long double value, int width, const std::string& what) {
    const std::string text = shown.toStdString();
    if (std::fabs(value) < 1e18L) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%*.0Lf", width, std::roundl(value));
        EXPECT_EQ(text, expected) << what;
        return;
    }
    EXPECT_GE(text.size(), size_t(width)) << what;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const long double read = strtold_l(text.c_str(), &end, c);
    EXPECT_EQ(*end, '\0') << what << ": \"" << text << "\"";
    EXPECT_LE(std::fabs(read - value), std::fabs(value) * 1e-17L) << what << ": \"" << text << "\"";
}

TEST_F(BadFilesTest, EveryExponentByteInEveryNumberFieldIsShownFoundKeptAndPrinted) {
    const std::vector<TEmpleado> records = EveryExponent();
    const QByteArray before = Concat(records);
    RestartWith(before);

    // Listado, record by record.
    std::vector<std::vector<QString>> shown;
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));
    Click(Control<QPushButton>(*form, "Button5"));
    for (int e = 0; e < 256; ++e) {
        if (e > 0) Click(Control<QPushButton>(*form, "Button3"));
        const std::string what = "Listado, exponent " + std::to_string(e);
        ASSERT_EQ(form->TypedName()->text(), QString("E%1").arg(e)) << what;
        EXPECT_EQ(Control<QLabel>(*form, "Label16")->text(), QString::number(e + 1)) << what;
        for (int k = 0; k < 5; ++k) ExpectShows(Edit(8 + k)->text(), ValueOf(records[e].*NumberFields[k]), 3, what);
        shown.push_back(PanelTextsNow());
    }
    EXPECT_TRUE(ErrorBoxes().empty());

    // Buscar shows each record as Listado did.
    for (int e = 0; e < 256; ++e) {
        Find(QString("E%1").arg(e));
        EXPECT_EQ(PanelTextsNow(), shown[e]) << "Buscar, exponent " << e;
    }
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(Bytes(dataPath), before);

    // Modificar with nothing touched keeps every number's bytes.
    for (int e = 0; e < 256; ++e) Modify(QString("E%1").arg(e));
    EXPECT_TRUE(ErrorBoxes().empty());
    const QByteArray modified = Bytes(dataPath);
    ASSERT_EQ(modified.size(), before.size());
    for (int e = 0; e < 256; ++e) ExpectSameFields(RecordAt(modified, e), records[e], "Modificar " + std::to_string(e));

    // Imprimir Empleado: the pay of the largest numbers does not fit.
    for (int e = 0; e < 256; ++e) {
        const size_t boxes = ErrorBoxes().size();
        const int documents = printLog.documents;
        const size_t lines = printLog.drawn.size();
        PrintOne(QString("E%1").arg(e));
        const std::string what = "Imprimir Empleado, exponent " + std::to_string(e);
        EXPECT_EQ(printLog.documents, documents + 1) << what;
        EXPECT_EQ(printLog.documentsEnded, printLog.documents) << what;
        const auto errors = ErrorBoxes();
        if (e <= 180) EXPECT_EQ(errors.size(), boxes) << what;
        if (e >= 194) EXPECT_EQ(errors.size(), boxes + 1) << what;
        if (errors.size() > boxes) EXPECT_EQ(errors.back(), Overflow) << what;
        const QString hours = QStringLiteral("                    Horas Trabajadas : ");
        bool printedHours = false;
        for (size_t i = lines; i < printLog.drawn.size(); ++i) {
            if (!printLog.drawn[i].text.startsWith(hours)) continue;
            printedHours = true;
            ExpectShows(printLog.drawn[i].text.mid(hours.size()), ValueOf(records[e].HorasComunes), 6, what);
        }
        EXPECT_TRUE(printedHours) << what;
    }

    // Imprimir todos: the listing stops at the first pay that does not fit.
    printLog = FakeCanvasLog{};
    const size_t boxes = ErrorBoxes().size();
    PrintAll({});
    ASSERT_EQ(ErrorBoxes().size(), boxes + 1);
    EXPECT_EQ(ErrorBoxes().back(), Overflow);
    EXPECT_EQ(printLog.documents, 1);
    EXPECT_EQ(printLog.documentsEnded, 1);
    int printedNames = 0;
    for (const auto& d : printLog.drawn)
        if (d.text.startsWith(QStringLiteral("                    Nombre Completo : E"))) ++printedNames;
    EXPECT_GE(printedNames, 182);
    EXPECT_LE(printedNames, 195);
    EXPECT_EQ(Bytes(dataPath), modified);
}

// ---------------------------------------------------------------- files that cannot be used

TEST_F(BadFilesTest, AFolderChosenAsTheDataFileIsRefusedByEveryCommand) {
    const QString folder = HomePath() + "/carpeta.orv";
    ASSERT_TRUE(QDir().mkdir(folder));
    ExpectEveryCommandRefused(folder, AccessDenied);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());

    // "&Nuevo" on it: the box, and the modes stay off.
    form.reset();
    dialogs.calls.clear();
    form = std::make_unique<TForm1>(application);
    dialogs.fileAnswers.push_back(folder);
    Control<QAction>(*form, "Nuevo1")->trigger();
    EXPECT_EQ(ErrorBoxes(), std::vector<QString>{AccessDenied});
    for (auto* button : form->ModeButtons()) EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Runs the checks as an ordinary user even when the tests run as root, whose
// access no file mode stops: the effective user changes for a while only.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (geteuid() == 0) changed_ = seteuid(65534) == 0;  // nobody
    }
    ~AsOrdinaryUser() {
        if (changed_) EXPECT_EQ(seteuid(0), 0);
    }
    bool Usable() const { return geteuid() != 0; }

private:
    bool changed_ = false;
};

TEST_F(BadFilesTest, AFileTheUserMayNotReadOrWriteIsRefusedAndLeftAlone) {
    const QByteArray records = Concat({Record("Ana"), Record("Luis")});
    // Under another user the folder must be open to everyone.
    ASSERT_EQ(chmod(HomePath().toLocal8Bit().constData(), 0777), 0);
    ASSERT_EQ(chmod(ScratchPath().toLocal8Bit().constData(), 0666), 0);
    for (const mode_t mode : {mode_t(0000), mode_t(0444), mode_t(0222)}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const QString path = HomePath() + QString("/sin_permiso_%1.orv").arg(mode, 0, 8);
        WriteBytes(path, records);
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), mode), 0);
        AsOrdinaryUser user;
        if (!user.Usable()) GTEST_SKIP() << "running as root and the effective user cannot be changed";
        ASSERT_LT(open(path.toLocal8Bit().constData(), O_RDWR), 0) << "the mode does not stop this user";
        ExpectEveryCommandRefused(path, AccessDenied);
    }
}

TEST_F(BadFilesTest, ADataFileDeletedOrReplacedWhileTheProgramRunsIsReportedOrUsedAfresh) {
    const QByteArray first = Concat({Record("Ana"), Record("Luis")});
    RestartWith(first);
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));  // Listado leaves the file open
    ASSERT_TRUE(ErrorBoxes().empty());
    ASSERT_TRUE(QFile::remove(dataPath));

    Find(QStringLiteral("Ana"));
    const auto boxes = ErrorBoxes();
    ASSERT_FALSE(boxes.empty());
    for (const auto& box : boxes) EXPECT_EQ(box, "File not found.");
    Add(QStringLiteral("Nuevo"));
    EXPECT_GT(ErrorBoxes().size(), boxes.size());
    EXPECT_EQ(ErrorBoxes().back(), "File not found.");
    EXPECT_FALSE(QFile::exists(dataPath)) << "no command creates the data file again";

    // Put back with other contents: the next command reads them.
    const QByteArray second = Concat({Record("Zoe")});
    WriteBytes(dataPath, second);
    dialogs.calls.clear();
    Find(QStringLiteral("Zoe"));
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(form->TypedName()->text(), "Zoe");

    // Replaced while the find left it open: the next find sees the new file.
    const QByteArray third = Concat({Record("Yago"), Record("Ximena")});
    const QString other = HomePath() + "/otro.orv";
    WriteBytes(other, third);
    ASSERT_EQ(std::rename(other.toLocal8Bit().constData(), dataPath.toLocal8Bit().constData()), 0);
    Find(QStringLiteral("Yago"));
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(form->TypedName()->text(), "Yago");
    Find(QStringLiteral("Zoe"));
    EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"});

    // Replaced between Listado and ">>", which does not reopen: the file as
    // Listado opened it is still the one read.
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));
    WriteBytes(other, first);
    ASSERT_EQ(std::rename(other.toLocal8Bit().constData(), dataPath.toLocal8Bit().constData()), 0);
    Click(Control<QPushButton>(*form, "Button6"));
    EXPECT_EQ(form->TypedName()->text(), "Ximena");
    EXPECT_TRUE(ErrorBoxes().empty());

    // The exit writes nothing to the data file.
    dialogs.messageBoxAnswers.push_back(IDYES);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(Bytes(dataPath), first);
}

// ---------------------------------------------------------------- files past 2 GiB

struct FileStamp {
    off_t size;
    blkcnt_t blocks;
    long long modified;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.toLocal8Bit().constData(), &info), 0);
    return {info.st_size, info.st_blocks, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// A sparse data file of `records` records, "Ana" the first.
bool MakeSparse(const QString& path, long long records) {
    WriteBytes(path, Concat({Record("Ana")}));
    return truncate(path.toLocal8Bit().constData(), off_t(records * RecordSize)) == 0;
}

TEST_F(BadFilesTest, AFileOfMoreThan2GiBIsBrowsedAndSearchedToItsLastRecord) {
    // Record 6753094 starts past 2^31 bytes: its position no longer fits in 32 bits.
    const long long records = 6753100;
    const QString path = HomePath() + "/grande.orv";
    if (!MakeSparse(path, records)) GTEST_SKIP() << "no sparse file of " << records * RecordSize << " bytes here";
    const FileStamp before = StampOf(path);

    RestartOn(path);
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));
    EXPECT_EQ(Control<QLabel>(*form, "Label15")->text(), QString::number(records));
    Click(Control<QPushButton>(*form, "Button5"));  // "<<"
    EXPECT_EQ(form->TypedName()->text(), "Ana");
    Click(Control<QPushButton>(*form, "Button3"));  // ">"
    EXPECT_EQ(Control<QLabel>(*form, "Label16")->text(), "2");
    Click(Control<QPushButton>(*form, "Button6"));  // ">>": the last record, past 2 GiB
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(Control<QLabel>(*form, "Label16")->text(), QString::number(records));
    EXPECT_EQ(form->TypedName()->text(), "");

    RestartOn(path);
    Find(QStringLiteral("Ana"));  // the scan reads to the last record
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(form->TypedName()->text(), "Ana");
    EXPECT_EQ(StampOf(path), before);
}

// Record counts that do not fit in 32 bits: the window counts and numbers
// records in 32 bits, as it always did, so it shows the largest count and
// cannot show the last record as a number.
TEST_F(BadFilesTest, ARecordCountBeyond32BitsShowsTheLargestTotalAndNoLastNumber) {
    for (const long long records : {(1LL << 31) + 7, (1LL << 32) + 5}) {
        SCOPED_TRACE(records);
        const QString path = HomePath() + "/enorme.orv";
        if (!MakeSparse(path, records)) GTEST_SKIP() << "no sparse file of " << records * RecordSize << " bytes here";
        const FileStamp before = StampOf(path);

        RestartOn(path);
        Press(Control<TSpeedButton>(*form, "SpeedButton4"));
        EXPECT_EQ(Control<QLabel>(*form, "Label15")->text(), QString::number(std::numeric_limits<std::int32_t>::max()));
        Click(Control<QPushButton>(*form, "Button6"));
        EXPECT_EQ(ErrorBoxes(), std::vector<QString>{NegativePosition});
        EXPECT_EQ(StampOf(path), before);
        ASSERT_TRUE(QFile::remove(path));
    }
}

// "Guardar Empleado" on files whose record positions a 32-bit product wraps
// round: the employee goes after the last record, and nothing inside the
// file is touched, whatever the count.
TEST_F(BadFilesTest, AnAddToAFilePast2GiBLandsAtByte318TimesTheCount) {
    const std::string path = (HomePath() + "/grande.orv").toStdString();
    for (const std::int64_t records : WrappingRecordCounts()) {
        SCOPED_TRACE(records);
        if (!MakeSparseDataFile(path, records, Record("Ana"), Record("Zoe")))
            GTEST_SKIP() << "no sparse file of " << records * RecordSize << " bytes here";

        RestartOn(QString::fromStdString(path));
        Add(QStringLiteral("Nuevo"));

        EXPECT_TRUE(ErrorBoxes().empty());
        EXPECT_TRUE(NothingWrittenInside(path, records, Record("Ana"), Record("Zoe")));
        EXPECT_EQ(FileSizeOf(path), (records + 1) * static_cast<std::int64_t>(RecordSize));
        EXPECT_EQ(::RecordAt(path, records).Nombre.Text(), "Nuevo");
        EXPECT_EQ(form->TypedName()->text(), "");
        ASSERT_EQ(std::remove(path.c_str()), 0);
    }
}

}  // namespace

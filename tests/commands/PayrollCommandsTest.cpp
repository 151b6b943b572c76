// The "Nómina" menu's month commands, driven through the scripted dialogs:
// the totals shown, printed and saved; the slips into a new folder; the
// month closed and the next one started; the kept months listed and opened.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <sys/stat.h>
#include <cstring>
#include <map>
#include <QLabel>
#include "commands/CommandsFixture.h"
#include "platform/SpeedButton.h"
#include "support/PdfText.h"

namespace {

// Two employees whose sheets are known to the cent (8750.00 gross, 6065.63
// net each), and, with `failing`, one whose pay overflows: the totals leave
// it out, by name.
std::vector<TEmpleado> Payroll(bool failing = true) {
    // The gross is 160 × 50 + 10 × 75 = 8750, and 1000 is the advance taken off the net. The names
    // are written as single-byte text, as the records store them.
    std::vector<TEmpleado> staff = {PaidEmployee("Ana P\xE9rez", 160, 50, 10, 75, 1000),
                                    PaidEmployee("Beto", 160, 50, 10, 75, 1000)};
    // Each factor fits a Real48, but their product, 1e40, is beyond its largest value of about
    // 1.7e38. The record goes last so that the other two keep numbers 1 and 2 and this one is
    // reported as 3.
    if (failing) staff.push_back(PaidEmployee("Zoe", 1e20L, 1e20L, 0, 0, 0));
    return staff;
}

class PayrollCommandsTest : public CommandsFixture {
protected:
    // The check comes first because triggering a disabled QAction does nothing, and a test would
    // then fail later for no visible reason. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void Trigger(const char* action) {
        QAction* item = Control<QAction>(*form, action);
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }
    // Reads the latest totals dialog, so earlier ones in the same test do not matter. The result
    // is empty when none was shown. The map drops the order of the rows, and a repeated caption
    // would keep its last value.
    std::map<QString, QString> ShownTotals() const {
        std::map<QString, QString> shown;
        const auto calls = dialogs.CallsOf(ScriptedDialogs::Kind::PayTotals);
        if (calls.empty()) return shown;
        for (const auto& [caption, value] : calls.back().payTotals.rows) shown[caption] = value;
        return shown;
    }
    QString Path(const QString& name) const { return HomePath() + QLatin1Char('/') + name; }
    // Kept months lie in one folder per month, named year-month as in "2026-11".
    QString MonthFolder(const QString& month) const { return Path(QStringLiteral("empleados-meses/") + month); }
    // Hidden entries are included so that a leftover temporary folder shows up too. The order by
    // name makes the result comparable with a literal list. A folder that does not exist gives an
    // empty list.
    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(PayrollCommandsTest, TheMenuHoldsTheMonthsItemsRightOfAcercaDeAndWaitsForADataFile) {
    QMenu* menu = form->PayrollMenu();
    QStringList captions;
    // Separators are actions as well, but have no caption worth comparing.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) captions << action->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Lista de empleados..."), QStringLiteral("Resumen de sueldos..."),
                                     QStringLiteral("Recibos en PDF..."), QStringLiteral("Cerrar el mes..."),
                                     QStringLiteral("Meses cerrados...")}));
    EXPECT_FALSE(menu->isEnabled());
    OpenWith(Payroll());
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(PayrollCommandsTest, TheTotalsAreThePrintedAmountsAddedAndNameWhoIsLeftOut) {
    OpenWith(Payroll());
    Trigger("ResumenDeSueldos1");
    // Exactly one dialog must have been shown before its contents are read.
    ASSERT_EQ(dialogs.CallsOf(ScriptedDialogs::Kind::PayTotals).size(), 1u);
    const std::map<QString, QString> shown = ShownTotals();
    // The amounts are rounded for each employee and then added. I.R.P. is 284.375 each, printed as
    // 284.38, so the total is 568.76 and not 568.75. The net is 6065.625 each, printed as 6065.63,
    // which gives 12131.26, although 17500.00 - 3368.76 - 2000.00 is 12131.24. The count of 3
    // includes the employee whose pay is left out of the sums.
    const std::map<QString, QString> expected = {
        {QStringLiteral("Empleados"), QStringLiteral("3")},
        {QStringLiteral("Sueldo Bruto"), QStringLiteral("17500.00")},
        {QStringLiteral("I.R.P. (3,25%)"), QStringLiteral("568.76")},
        {QStringLiteral("DISSE (3%)"), QStringLiteral("525.00")},
        {QStringLiteral("B.P.S. (13%)"), QStringLiteral("2275.00")},
        {QStringLiteral("Descuentos (I.R.P. + DISSE + B.P.S.)"), QStringLiteral("3368.76")},
        {QStringLiteral("Adelantos Pedidos"), QStringLiteral("2000.00")},
        {QStringLiteral("Sueldo Líquido"), QStringLiteral("12131.26")},
    };
    EXPECT_EQ(shown, expected);
    const QStringList notes = dialogs.CallsOf(ScriptedDialogs::Kind::PayTotals).back().payTotals.notes;
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("2 de los 3 empleados"))) << notes[0].toStdString();
    // Records are numbered from 1 in what the user reads, unlike the positions in the vector.
    EXPECT_TRUE(notes[1].startsWith(QStringLiteral("registro 3 (Zoe)"))) << notes[1].toStdString();
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(PayrollCommandsTest, TheTotalsPrintAndSaveInEveryFormatWithTheWindowUp) {
    OpenWith(Payroll());
    const QString printed = Path(QStringLiteral("impreso.pdf"));
    // The presses run in this order while the dialog is up. The print takes its answer from
    // printAnswers and the three saves take theirs from fileAnswers one after another, so the file
    // names must stay in step with the presses.
    dialogs.presses = {{ScriptedDialogs::Press::Print},
                       {ScriptedDialogs::Press::Save},
                       {ScriptedDialogs::Press::Save},
                       {ScriptedDialogs::Press::Save}};
    dialogs.printAnswers.push_back(printed);
    dialogs.fileAnswers = {Path(QStringLiteral("totales.csv")), Path(QStringLiteral("totales.pdf")),
                           Path(QStringLiteral("totales.ods"))};
    Trigger("ResumenDeSueldos1");
    // An unused answer would mean that a press never asked for its file.
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list. The same form is used in the tests below.
    EXPECT_TRUE(ErrorBoxes().empty()) << ErrorBoxes().front().toStdString();

    // The page printed and the PDF saved both hold every total.
    for (const QString& pdf : {printed, Path(QStringLiteral("totales.pdf"))}) {
        const QString text = PdfTextPages(pdf).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("12131.26"))) << pdf.toStdString() << '\n' << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("17500.00"))) << pdf.toStdString();
    }
    QFile csv(Path(QStringLiteral("totales.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Sueldo Líquido"))) << sheet.toStdString();
    // The whole and the cents are looked for separately, so the test does not depend on the
    // decimal separator the sheet uses.
    EXPECT_TRUE(sheet.contains(QStringLiteral("12131")) && sheet.contains(QStringLiteral("26"))) << sheet.toStdString();
    EXPECT_GT(QFileInfo(Path(QStringLiteral("totales.ods"))).size(), 0);
}

TEST_F(PayrollCommandsTest, ASaveThatFailsSaysWhereAndLeavesNothing) {
    OpenWith(Payroll());
    dialogs.presses = {{ScriptedDialogs::Press::Save}};
    // The parent folder does not exist, so the file cannot be created there. The error has to
    // carry the full path for the user to see which save failed.
    const QString nowhere = Path(QStringLiteral("no-existe/totales.csv"));
    dialogs.fileAnswers.push_back(nowhere);
    Trigger("ResumenDeSueldos1");
    const std::vector<QString> errors = ErrorBoxes();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("No se pudo guardar el resumen: "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(nowhere)) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(PayrollCommandsTest, TheSlipsGoIntoANewFolderWholeOrNotAtAll) {
    OpenWith(Payroll());
    const QString folder = Path(QStringLiteral("recibos"));

    // Cancelled after the first slip: no folder, no temporary one.
    dialogs.folderAnswers.push_back(folder);
    // The cancellation comes with one slip already done, the case where something could be left
    // behind.
    dialogs.cancelProgressAt = 1;
    Trigger("RecibosEnPdf1");
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Any entry with "recibos" in its name counts, hidden ones included, so a temporary folder
    // named after the target is found as well.
    EXPECT_FALSE(Entries(HomePath()).join(QLatin1Char(' ')).contains(QStringLiteral("recibos")))
        << Entries(HomePath()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Notices().back(), QStringLiteral("Recibos cancelados: no se escribió ninguno."));

    // Done: one slip per employee, named by number and name; the one whose
    // pay fails is said.
    dialogs.cancelProgressAt.reset();
    dialogs.folderAnswers.push_back(folder);
    Trigger("RecibosEnPdf1");
    // The employee whose pay fails still gets a slip; the failure is told in the closing notice
    // instead. The number in front keeps file names apart even when two employees share a name.
    EXPECT_EQ(Entries(folder), QStringList({QStringLiteral("1 Ana Pérez.pdf"), QStringLiteral("2 Beto.pdf"),
                                            QStringLiteral("3 Zoe.pdf")}));
    EXPECT_TRUE(
        PdfTextPages(folder + QStringLiteral("/2 Beto.pdf")).join(QString()).contains(QStringLiteral("6065.63")));
    EXPECT_TRUE(Notices().back().startsWith(QStringLiteral("3 recibos escritos en «") + folder + QStringLiteral("».")))
        << Notices().back().toStdString();
    EXPECT_TRUE(Notices().back().contains(QStringLiteral("Registro 3"))) << Notices().back().toStdString();

    // A folder that exists is never written into.
    dialogs.folderAnswers.push_back(folder);
    // Earlier message boxes stay in the record, so the count before the run shows that this run
    // added exactly one.
    const std::size_t boxesBefore = dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox).size();
    Trigger("RecibosEnPdf1");
    const auto boxes = dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("ya existe"))) << boxes.back().text.toStdString();
    // The three slips of the earlier run are still there and nothing was added to them.
    EXPECT_EQ(Entries(folder).size(), 3);
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(PayrollCommandsTest, ClosingTheMonthKeepsItStartsTheNextAndIsRefusedTwice) {
    OpenWith(Payroll(false));
    const QByteArray before = Bytes(dataPath);

    // Cancelled at the confirmation: nothing happens.
    dialogs.monthAnswers.push_back(MonthToClose{QStringLiteral("2026-11"), true});
    dialogs.messageBoxAnswers.push_back(IDCANCEL);
    Trigger("CerrarElMes1");
    // The dialog is offered the month before the current one as its starting value; the scripted
    // answer then replaces it.
    EXPECT_EQ(dialogs.CallsOf(ScriptedDialogs::Kind::MonthToClose).back().text,
              QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    EXPECT_FALSE(QFileInfo::exists(MonthFolder(QStringLiteral("2026-11"))));
    EXPECT_EQ(Bytes(dataPath), before);

    dialogs.monthAnswers.push_back(MonthToClose{QStringLiteral("2026-11"), true});
    dialogs.messageBoxAnswers.push_back(IDOK);
    Trigger("CerrarElMes1");
    // The confirmation has to say where the month will be kept and how many employees lose their
    // hours, because this is the last point at which the user can still stop.
    const QString confirmation = dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox).back().text;
    EXPECT_TRUE(confirmation.contains(MonthFolder(QStringLiteral("2026-11")))) << confirmation.toStdString();
    EXPECT_TRUE(confirmation.contains(QStringLiteral("quedarán en 0 para los 2 empleados")))
        << confirmation.toStdString();
    EXPECT_TRUE(ErrorBoxes().empty()) << ErrorBoxes().front().toStdString();
    // The list is compared whole, so a stray temporary file would fail it too. SHA256SUMS comes
    // first because the order is case-sensitive and capitals sort before small letters.
    EXPECT_EQ(
        Entries(MonthFolder(QStringLiteral("2026-11"))),
        QStringList({QStringLiteral("SHA256SUMS"), QStringLiteral("empleados.orv"), QStringLiteral("planilla.pdf"),
                     QStringLiteral("recibos"), QStringLiteral("resumen.csv"), QStringLiteral("resumen.pdf")}));
    // The kept copy must equal the file as it was before the reset, so it has to be taken before
    // the hours are cleared.
    EXPECT_EQ(Bytes(MonthFolder(QStringLiteral("2026-11")) + QStringLiteral("/empleados.orv")), before);
    // The next month: hours and advances at 0, every other byte as it was.
    std::vector<TEmpleado> reset = Payroll(false);
    // Only these three fields are cleared. Names, prices and the rest come unchanged from the same
    // builder that filled the file.
    for (TEmpleado& e : reset) e.HorasComunes = e.HorasExtras = e.AdelantosPedidos = Real48{};
    const std::vector<TEmpleado> after = ReadDataFile(dataPath);
    // The sizes must agree before the comparison below, which reads as many bytes from one vector
    // as the other holds.
    ASSERT_EQ(after.size(), reset.size());
    EXPECT_EQ(std::memcmp(after.data(), reset.data(), after.size() * sizeof(TEmpleado)), 0);
    EXPECT_TRUE(Notices().back().startsWith(QStringLiteral("Mes 2026-11 cerrado en «")))
        << Notices().back().toStdString();
    EXPECT_TRUE(Notices().back().contains(QStringLiteral("en 0 para los 2 empleados")))
        << Notices().back().toStdString();

    // The window let the file go for the closing and works on it again.
    Control<TSpeedButton>(*form, "SpeedButton4")->Click();
    EXPECT_EQ(form->TotalShown()->text(), QStringLiteral("2"));
    EXPECT_TRUE(ErrorBoxes().empty()) << ErrorBoxes().front().toStdString();

    // The same month again: refused, and nothing changes.
    const QByteArray closed = Bytes(dataPath);
    dialogs.monthAnswers.push_back(MonthToClose{QStringLiteral("2026-11"), true});
    // The refusal comes only after the confirmation: this answer is used up, as the check at the
    // end of the test requires.
    dialogs.messageBoxAnswers.push_back(IDOK);
    Trigger("CerrarElMes1");
    ASSERT_FALSE(ErrorBoxes().empty());
    EXPECT_TRUE(ErrorBoxes().back().contains(QStringLiteral("El mes 2026-11 ya está cerrado")))
        << ErrorBoxes().back().toStdString();
    EXPECT_EQ(Bytes(dataPath), closed);
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(PayrollCommandsTest, WithoutTheNextMonthTheFileStaysAsItWas) {
    OpenWith(Payroll(false));
    const QByteArray before = Bytes(dataPath);
    // With the flag off the month is kept, but the hours and advances stay in the data file.
    dialogs.monthAnswers.push_back(MonthToClose{QStringLiteral("2026-10"), false});
    dialogs.messageBoxAnswers.push_back(IDOK);
    Trigger("CerrarElMes1");
    EXPECT_TRUE(ErrorBoxes().empty()) << ErrorBoxes().front().toStdString();
    // The confirmation must not announce a reset that will not take place.
    EXPECT_FALSE(
        dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox).back().text.contains(QStringLiteral("quedarán en 0")));
    // Keeping the month does not depend on starting the next one, so the folder is complete here
    // too.
    EXPECT_TRUE(QFileInfo::exists(MonthFolder(QStringLiteral("2026-10")) + QStringLiteral("/SHA256SUMS")));
    EXPECT_EQ(Bytes(dataPath), before);
    EXPECT_FALSE(Notices().back().contains(QStringLiteral("en 0"))) << Notices().back().toStdString();
}

TEST_F(PayrollCommandsTest, AMonthWhoseListingCannotPrintIsNotKept) {
    // The listing stops at the employee whose pay fails, as "Imprimir todos
    // los Empleados" does: such a month is not kept, and the clerk is told why.
    OpenWith(Payroll());
    const QByteArray before = Bytes(dataPath);
    dialogs.monthAnswers.push_back(MonthToClose{QStringLiteral("2026-11"), true});
    dialogs.messageBoxAnswers.push_back(IDOK);
    Trigger("CerrarElMes1");
    const std::vector<QString> errors = ErrorBoxes();
    // A single error is expected: the closing stops at the first document that cannot be written
    // and does not go on to report others.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("No se pudo cerrar el mes 2026-11: no se pudo escribir planilla.pdf")))
        << errors[0].toStdString();
    // The cause travels from the failed calculation into the message, after the name of the
    // document that could not be written.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Floating point overflow"))) << errors[0].toStdString();
    // The cause and the sentence around it must not each add a full stop.
    EXPECT_FALSE(errors[0].endsWith(QStringLiteral(".."))) << errors[0].toStdString();
    // Neither a partly written month nor a hidden temporary folder may remain. The check also
    // holds if the parent folder was never created.
    EXPECT_EQ(Entries(Path(QStringLiteral("empleados-meses"))), QStringList());
    EXPECT_EQ(Bytes(dataPath), before);
}

TEST_F(PayrollCommandsTest, TheKeptMonthsShowTheirIntegrityAndOpenWithTheDesktop) {
    OpenWith(Payroll(false));
    // With no month kept the dialog still opens, with an empty list.
    Trigger("MesesCerrados1");
    ASSERT_EQ(dialogs.CallsOf(ScriptedDialogs::Kind::KeptMonths).size(), 1u);
    EXPECT_TRUE(dialogs.CallsOf(ScriptedDialogs::Kind::KeptMonths).back().keptMonths.empty());

    for (const QString& month : {QStringLiteral("2026-10"), QStringLiteral("2026-11")}) {
        // The next month is not started, so the hours stay and both months are closed with the
        // same pay. That is why the second one can still show 12131.26 below.
        dialogs.monthAnswers.push_back(MonthToClose{month, false});
        dialogs.messageBoxAnswers.push_back(IDOK);
        Trigger("CerrarElMes1");
    }
    ASSERT_TRUE(ErrorBoxes().empty()) << ErrorBoxes().front().toStdString();
    // An altered listing in the first month.
    const QString altered = MonthFolder(QStringLiteral("2026-10")) + QStringLiteral("/planilla.pdf");
    // The file is made writable first so that the append can open it.
    ASSERT_EQ(chmod(QFile::encodeName(altered).constData(), 0644), 0);
    QFile file(altered);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One extra byte is enough to change the file's checksum.
    file.write("x");
    file.close();

    // The number with each press is the row it acts on, counted from 0: the listing of 2026-11,
    // then the folder of 2026-10.
    dialogs.presses = {{ScriptedDialogs::Press::OpenListing, 1}, {ScriptedDialogs::Press::OpenFolder, 0}};
    Trigger("MesesCerrados1");
    const std::vector<KeptMonthRow> rows = dialogs.CallsOf(ScriptedDialogs::Kind::KeptMonths).back().keptMonths;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].month, QStringLiteral("2026-10"));
    // The integrity text names the file that differs, and the change in one month leaves the other
    // reported as whole.
    EXPECT_EQ(rows[0].integrity, QStringLiteral("alterado: planilla.pdf"));
    EXPECT_EQ(rows[1].month, QStringLiteral("2026-11"));
    EXPECT_EQ(rows[1].employees, QStringLiteral("2"));
    EXPECT_EQ(rows[1].liquido, QStringLiteral("12131.26"));
    EXPECT_EQ(rows[1].integrity, QStringLiteral("íntegro"));
    const auto opened = dialogs.CallsOf(ScriptedDialogs::Kind::OpenWithDesktop);
    ASSERT_EQ(opened.size(), 2u);
    // Canonical paths resolve symbolic links, so two spellings of the same place compare equal.
    EXPECT_EQ(QFileInfo(opened[0].text).canonicalFilePath(),
              QFileInfo(MonthFolder(QStringLiteral("2026-11")) + QStringLiteral("/planilla.pdf")).canonicalFilePath());
    EXPECT_EQ(QFileInfo(opened[1].text).canonicalFilePath(),
              QFileInfo(MonthFolder(QStringLiteral("2026-10"))).canonicalFilePath());

    // No viewer on the machine: the clerk is told.
    dialogs.desktopOpens = false;
    dialogs.presses = {{ScriptedDialogs::Press::OpenListing, 0}};
    Trigger("MesesCerrados1");
    EXPECT_TRUE(Notices().back().startsWith(QStringLiteral("No hay ningún programa para abrir «")))
        << Notices().back().toStdString();
}

}  // namespace

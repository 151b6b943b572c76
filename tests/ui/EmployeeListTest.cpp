// The list window: the "Nómina" menu, the search as it is typed, sorting by
// a heading, a row shown in Listado, and the rows read again after the
// window's own changes and another program's.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include "platform/SpeedButton.h"
#include "support/ProgramFixture.h"
#include "ui/EmployeeListModel.h"
#include "ui/EmployeeListWindow.h"

namespace {

TEmpleado Staff(const std::string& nombre, const std::string& cargo, const std::string& cedula, long double horas,
                long double precio) {
    TEmpleado e = Record(nombre, horas, precio);
    e.Cargo.Store(cargo);
    e.Cedula.Store(cedula);
    return e;
}

class EmployeeListTest : public ProgramFixture {
protected:
    // Two employees named alike (records 2 and 5), told apart by their Cargo.
    void OpenStaff() {
        path = WriteDataFile("datos.orv", {
                                              Staff("Juan P\xE9rez", "Pe\xF3n", "1.234.567-8", 100, 1),
                                              Staff("Ana Ruiz", "Cajera", "2.000.000-1", 10, 1),
                                              Staff("\xC1ngel Nu\xF1"
                                                    "ez",
                                                    "Chofer", "3.333.333-3", 9, 1),
                                              Staff("Nora Olivera", "Capataz", "4.444.444-4", 1000, 1),
                                              Staff("Ana Ruiz", "Contadora", "5.555.555-5", 1, 1),
                                          });
        OpenDataFile(path);
    }
    EmployeeListWindow* OpenList() {
        form->ShowEmployeeList();
        EmployeeListWindow* list = form->EmployeeList();
        EXPECT_NE(list, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list));
        return list;
    }
    // The cells of one column, row by row, as shown.
    static QStringList Column(EmployeeListWindow* list, int column) {
        QStringList cells;
        QAbstractItemModel* model = list->Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) cells << model->index(row, column).data().toString();
        return cells;
    }
    static QPoint RowCentre(EmployeeListWindow* list, int row) {
        return list->Table()->visualRect(list->Table()->model()->index(row, 1)).center();
    }
    QString path;
};

TEST_F(EmployeeListTest, TheNominaMenuIsRightOfAcercaDeAndOpensOnceAFileIsBound) {
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0], Control<QMenu>(*form, "Archivo1")->menuAction());
    EXPECT_EQ(bar[1], Control<QAction>(*form, "Acercade1"));
    EXPECT_EQ(bar[2], form->PayrollMenu()->menuAction());
    EXPECT_EQ(form->PayrollMenu()->title(), QStringLiteral("Nómina"));
    QAction* item = form->PayrollMenu()->actions().value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Lista de empleados..."));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // Nothing is built before it is used.
    EXPECT_EQ(form->EmployeeList(), nullptr);
    EXPECT_FALSE(form->PayrollMenu()->isEnabled());

    OpenStaff();
    EXPECT_TRUE(form->PayrollMenu()->isEnabled());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    EmployeeListWindow* list = form->EmployeeList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Lista de empleados"));
    EXPECT_EQ(list->CountShown()->text(), QStringLiteral("5 de 5 empleados"));
    QStringList headings;
    for (int c = 0; c < list->Table()->model()->columnCount(); ++c)
        headings << list->Table()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{"Nº", "Nombre", "Cédula de Identidad", "Cargo", "Teléfono", "Sueldo Líquido"}));
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "2", "3", "4", "5"}));
    // The pay as the sheet prints it: 100 × 1 less 19.25 %.
    EXPECT_EQ(Column(list, 5)[0], QStringLiteral("80.75"));
    EXPECT_EQ(list->SearchBox()->accessibleName(), QStringLiteral("Buscar"));
    EXPECT_EQ(list->Table()->accessibleName(), QStringLiteral("Empleados"));
}

TEST_F(EmployeeListTest, TheSearchFiltersAsItIsTyped) {
    OpenStaff();
    EmployeeListWindow* list = OpenList();
    const struct {
        const char* typed;
        QStringList numbers;
    } cases[] = {
        {"ana", {"2", "5"}},
        {"ANA RUIZ", {"2", "5"}},
        {"  ana   ruiz", {"2", "5"}},
        {"angel nunez", {"3"}},
        {"Ángel Nuñez", {"3"}},
        {"1234", {"1"}},
        {"555.555", {"5"}},
        {"zz", {}},
        {"", {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        list->SearchBox()->clear();
        // Keys for what a US keyboard types; the accented text as pasted.
        const QString typed = QString::fromUtf8(c.typed);
        if (typed.toLatin1() == QByteArray(c.typed))
            QTest::keyClicks(list->SearchBox(), typed);
        else
            list->SearchBox()->insert(typed);
        EXPECT_EQ(Column(list, 0), c.numbers) << c.typed;
        EXPECT_EQ(list->CountShown()->text(), QStringLiteral("%1 de 5 empleados").arg(c.numbers.size())) << c.typed;
    }
}

TEST_F(EmployeeListTest, AClickOnAHeadingSorts) {
    OpenStaff();
    EmployeeListWindow* list = OpenList();
    QHeaderView* header = list->Table()->horizontalHeader();
    const auto clickHeading = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeading(1);
    EXPECT_EQ(Column(list, 1), (QStringList{"Ana Ruiz", "Ana Ruiz", "Ángel Nuñez", "Juan Pérez", "Nora Olivera"}));
    EXPECT_EQ(Column(list, 0), (QStringList{"2", "5", "3", "1", "4"}));
    clickHeading(1);
    EXPECT_EQ(Column(list, 0), (QStringList{"4", "1", "3", "5", "2"}));
    // Numbers as numbers: 7.27 < 72.68 < 80.75 < 807.50, never as texts.
    clickHeading(5);
    EXPECT_EQ(Column(list, 5), (QStringList{"0.81", "7.27", "8.07", "80.75", "807.50"}));
    // The search keeps the order.
    QTest::keyClicks(list->SearchBox(), QStringLiteral("ra"));
    EXPECT_EQ(Column(list, 0), (QStringList{"4"}));
    list->SearchBox()->clear();
    QTest::keyClicks(list->SearchBox(), QStringLiteral("an"));
    EXPECT_EQ(Column(list, 0), (QStringList{"5", "3", "2", "1"}));
}

// Each of two rows of the same name shows its own record, as ">" would, and
// ">" and "<" go on from there.
TEST_F(EmployeeListTest, ARowOpensItsOwnRecordInListado) {
    OpenStaff();
    EmployeeListWindow* list = OpenList();
    QTest::keyClicks(list->SearchBox(), QStringLiteral("ana ruiz"));
    ASSERT_EQ(Column(list, 0), (QStringList{"2", "5"}));

    // A double click is a click, then the second press, as a mouse sends them.
    QTest::mouseClick(list->Table()->viewport(), Qt::LeftButton, {}, RowCentre(list, 1));
    QTest::mouseDClick(list->Table()->viewport(), Qt::LeftButton, {}, RowCentre(list, 1));
    EXPECT_EQ(form->DownMode(), TForm1::Mode::Listado);
    EXPECT_EQ(form->RecordNumberShown()->text(), QStringLiteral("5"));
    EXPECT_EQ(form->TypedName()->text(), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(form->State.Empleado.Cargo.Text(), "Contadora");
    EXPECT_EQ(form->State.Posicion, 4);
    form->StepButtons()[0]->click();  // "<"
    EXPECT_EQ(form->RecordNumberShown()->text(), QStringLiteral("4"));
    EXPECT_EQ(form->TypedName()->text(), QStringLiteral("Nora Olivera"));

    // From the keyboard: Down from the box to the rows, an arrow, Enter.
    list->SearchBox()->setFocus();
    QTest::keyClick(list->SearchBox(), Qt::Key_Down);
    EXPECT_TRUE(list->Table()->hasFocus());
    QTest::keyClick(list->Table(), Qt::Key_Up);
    QTest::keyClick(list->Table(), Qt::Key_Return);
    EXPECT_EQ(form->DownMode(), TForm1::Mode::Listado);  // still down: not raised by a second press
    EXPECT_EQ(form->RecordNumberShown()->text(), QStringLiteral("2"));
    EXPECT_EQ(form->State.Empleado.Cargo.Text(), "Cajera");
    form->StepButtons()[1]->click();  // ">"
    EXPECT_EQ(form->RecordNumberShown()->text(), QStringLiteral("3"));
    EXPECT_EQ(form->TypedName()->text(), QStringLiteral("Ángel Nuñez"));
}

TEST_F(EmployeeListTest, TheRowsFollowTheWindowsDelete) {
    OpenStaff();
    EmployeeListWindow* list = OpenList();
    Control<TSpeedButton>(*form, "SpeedButton6")->Click();  // Borrado
    form->TypedName()->setText(QStringLiteral("Nora Olivera"));
    dialogs.messageBoxAnswers.push_back(IDYES);
    form->CommitButton()->click();
    ASSERT_EQ(Names(ReadDataFile(path)).size(), 4u);

    QTRY_COMPARE_WITH_TIMEOUT(list->CountShown()->text(), QStringLiteral("4 de 4 empleados"), 10000);
    EXPECT_EQ(Column(list, 1), (QStringList{"Juan Pérez", "Ana Ruiz", "Ángel Nuñez", "Ana Ruiz"}));
}

// A large file shows its first rows before the rest is read: here parts of
// two records, then one, the later ones handed over through the event loop,
// so nothing but the first part shows before the events run.
TEST_F(EmployeeListTest, TheFirstRowsShowWhileTheRestIsRead) {
    struct SmallParts {
        SmallParts() { EmployeeListModel::SetPartSizes(2, 1); }
        ~SmallParts() { EmployeeListModel::SetPartSizes(2048, 65536); }
    } smallParts;
    OpenStaff();
    form->ShowEmployeeList();
    EmployeeListWindow* list = form->EmployeeList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Model()->Reading());
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "2"}));
    EXPECT_EQ(list->CountShown()->text(), QStringLiteral("2 de 5 empleados (leyendo el archivo: 2 leídos)"));
    // The search keeps what was read and what comes; never a wrong row.
    list->SearchBox()->insert(QStringLiteral("ana"));
    EXPECT_EQ(Column(list, 0), (QStringList{"2"}));
    QTRY_VERIFY_WITH_TIMEOUT(!list->Model()->Reading(), 10000);
    EXPECT_EQ(Column(list, 0), (QStringList{"2", "5"}));
    EXPECT_EQ(list->CountShown()->text(), QStringLiteral("2 de 5 empleados"));

    // Sorted while it is read: the rows come in that order.
    list->SearchBox()->clear();
    list->Reload();  // a later reading keeps the rows until it is whole
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "2", "3", "4", "5"}));
    QTRY_VERIFY_WITH_TIMEOUT(!list->Model()->Reading(), 10000);
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form->EmployeeList(), nullptr);
    form->ShowEmployeeList();
    list = form->EmployeeList();
    list->Table()->sortByColumn(1, Qt::AscendingOrder);
    QTRY_VERIFY_WITH_TIMEOUT(!list->Model()->Reading(), 10000);
    EXPECT_EQ(Column(list, 0), (QStringList{"2", "5", "3", "1", "4"}));
    EXPECT_EQ(list->CountShown()->text(), QStringLiteral("5 de 5 empleados"));
}

// Another program adds employees (the window has not opened the file for
// changing, so importar may): the list shows them.
TEST_F(EmployeeListTest, TheRowsFollowAnImportByAnotherProgram) {
    OpenStaff();
    EmployeeListWindow* list = OpenList();
    QTest::keyClicks(list->SearchBox(), QStringLiteral("nuevo"));
    ASSERT_EQ(list->CountShown()->text(), QStringLiteral("0 de 5 empleados"));
    const QString more = WriteDataFile("mas.orv", {Record("Nuevo Uno"), Record("Nuevo Dos")});
    const QString csv = HomePath() + QStringLiteral("/mas.csv");
    ASSERT_EQ(QProcess::execute(QStringLiteral(EMPLEADOS_BINARY), {"exportar", more, csv}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral(EMPLEADOS_BINARY), {"importar", path, csv}), 0);

    QTRY_COMPARE_WITH_TIMEOUT(list->CountShown()->text(), QStringLiteral("2 de 7 empleados"), 10000);
    EXPECT_EQ(Column(list, 1), (QStringList{"Nuevo Uno", "Nuevo Dos"}));
    EXPECT_EQ(Column(list, 0), (QStringList{"6", "7"}));
}

}  // namespace

// What screen readers are told about the main window's controls, and the
// keys that reach everything the mouse reaches.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include "platform/SpeedButton.h"
#include "support/ProgramFixture.h"

namespace {

QString AccessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

class AccessibilityTest : public ProgramFixture {
protected:
    // Shows the window and makes it the active one, so keys reach it as
    // they reach a window on the desktop.
    void ShowActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TSpeedButton* DownModeButton() const {
        for (auto* button : form->ModeButtons())
            if (button->Down()) return button;
        return nullptr;
    }
};

TEST_F(AccessibilityTest, EveryEditIsNamedByItsCaptionAndLabelledByItsLabel) {
    const char* captions[12] = {"Nombre",       "Domicilio",         "Teléfono",        "Cargo",
                                "Cédula",       "Fecha Nacimiento",  "Fecha Ingreso",   "Horas Comunes",
                                "Horas Extras", "Adelantos pedidos", "Precio H. Común", "Precio H. Extra"};
    const auto edits = form->PanelEdits();
    const auto labels = form->PanelLabels();
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(edits[row]->objectName().toStdString());
        // Named before any mode has written the label's caption.
        EXPECT_EQ(AccessibleName(edits[row]), QString::fromUtf8(captions[row]));
        EXPECT_EQ(labels[row]->buddy(), edits[row]);
    }
    // Once the rows stand on the screen, each edit is labelled by its label alone.
    form->show();
    form->ShowFieldCaptions();
    for (QLineEdit* edit : edits) edit->show();
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(edits[row]->objectName().toStdString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edits[row]);
        ASSERT_NE(accessible, nullptr);
        std::vector<QObject*> labelledBy;
        for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
            labelledBy.push_back(other->object());
        EXPECT_EQ(labelledBy, std::vector<QObject*>{labels[row]});
    }
}

TEST_F(AccessibilityTest, ModeAndCommandButtonsHaveNames) {
    const std::pair<QWidget*, const char*> named[] = {
        {form->SpeedButton3, "Ingreso"},       {form->SpeedButton4, "Listado"},
        {form->SpeedButton5, "Buscar"},        {form->SpeedButton6, "Borrado"},
        {form->SpeedButton7, "Modificar"},     {form->SpeedButton8, "Impresión"},
        {form->Button5, "Primer Registro"},    {form->Button2, "Registro Anterior"},
        {form->Button3, "Registro Siguiente"}, {form->Button6, "Último Registro"},
        {form->Button4, "Nueva Búsqueda"},     {form->Button7, "Fuentes ..."},
        {form->Button8, "Imprimir Empleado"},  {form->Button9, "Imprimir todos los Empleados"},
    };
    for (const auto& [widget, name] : named) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(AccessibleName(widget), QString::fromUtf8(name));
    }
    // The commit button is named by the caption its mode writes.
    OpenDataFile(WriteDataFile("datos.orv", {}));
    form->SpeedButton3->Click();
    EXPECT_EQ(AccessibleName(form->Button1), QStringLiteral("Guardar Empleado"));
    form->SpeedButton5->Click();
    EXPECT_EQ(AccessibleName(form->Button1), form->Button1->text().remove('&'));
    EXPECT_NE(form->Button1->text(), QStringLiteral("Guardar Empleado"));
}

struct ModeKeyCase {
    const char* name;
    int key;
    TSpeedButton* TForm1::*button;
};

class ModeKeys : public AccessibilityTest, public ::testing::WithParamInterface<ModeKeyCase> {};

// Ctrl+1 .. Ctrl+6 press the mode buttons from left to right, as a click does:
// the set-up runs, and the same key again raises the button.
TEST_P(ModeKeys, PressTheirModeButton) {
    TSpeedButton* button = form.get()->*GetParam().button;
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), nullptr) << "disabled until a data file is chosen";

    OpenDataFile(WriteDataFile("datos.orv", {Record("Ana")}));
    QTest::keyClick(form->Edit1, Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), button);
    QTest::keyClick(form.get(), Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeKeys,
                         ::testing::Values(ModeKeyCase{"Ingreso", Qt::Key_1, &TForm1::SpeedButton3},
                                           ModeKeyCase{"Listado", Qt::Key_2, &TForm1::SpeedButton4},
                                           ModeKeyCase{"Buscar", Qt::Key_3, &TForm1::SpeedButton5},
                                           ModeKeyCase{"Borrado", Qt::Key_4, &TForm1::SpeedButton6},
                                           ModeKeyCase{"Modificar", Qt::Key_5, &TForm1::SpeedButton7},
                                           ModeKeyCase{"Impresion", Qt::Key_6, &TForm1::SpeedButton8}),
                         [](const auto& info) { return std::string(info.param.name); });

// F10 opens the file menu; from there the arrows reach every item and
// "Acerca de...", and Return runs the chosen one.
TEST_F(AccessibilityTest, F10OpensTheFileMenuAndTheArrowsReachTheAboutBox) {
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_TRUE(form->Archivo1->isVisible());
    EXPECT_EQ(form->menuBar()->activeAction(), form->Archivo1->menuAction());

    QTest::keyClick(form->Archivo1, Qt::Key_Right);
    EXPECT_FALSE(form->Archivo1->isVisible());
    EXPECT_EQ(form->menuBar()->activeAction(), form->Acercade1);
    QTest::keyClick(form->menuBar(), Qt::Key_Return);
    EXPECT_EQ(dialogs.CallsOf(ScriptedDialogs::Kind::About).size(), 1u);
}

TEST_F(AccessibilityTest, AnEmployeeIsAddedWithTheKeyboardAlone) {
    const QString path = WriteDataFile("datos.orv", {});
    OpenDataFile(path);
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(form->SpeedButton3->Down());
    form->Edit1->setFocus();
    QTest::keyClicks(form->Edit1, "Ana");
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    QTest::keyClick(form->Button1, Qt::Key_Space);
    EXPECT_EQ(Names(ReadDataFile(path)), std::vector<std::string>{"Ana"});
}

}  // namespace

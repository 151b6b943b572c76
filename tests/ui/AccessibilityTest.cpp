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

// Checks the main window from outside: the names and labels Qt's accessibility interface reports
// for its controls, and what key presses sent with QTest do. The naming tests query the controls
// directly, while the keyboard tests first show and activate the window through the fixture, then
// send keys and look at which button is down, which menu is active, which dialogs were recorded or
// what the data file holds. Mode buttons answer only once a data file is open, so tests that press
// them open one first.
QString AccessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    // A control without an interface gives a text that no expected name equals, so the comparison
    // fails with a readable value instead of a null dereference.
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

class AccessibilityTest : public ProgramFixture {
protected:
    // Shows the window and makes it the active one, so keys reach it as
    // they reach a window on the desktop.
    void ShowActive() {
        form->show();
        form->activateWindow();
        // A failed ASSERT returns from this helper alone: the calling test is marked failed but
        // still runs its next lines.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The first mode button that is down, or nullptr when all are up, which the tests read as "no
    // mode chosen".
    TSpeedButton* DownModeButton() const {
        for (auto* button : form->ModeButtons())
            if (button->Down()) return button;
        return nullptr;
    }
};

// Captions, edits and labels are matched by index, so the table must keep the order of
// PanelEdits() and PanelLabels().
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
        // Each relation pairs another interface with its kind. All the labelling objects are
        // collected, so the comparison below fails on a second label as well as on a missing or
        // wrong one.
        for (const auto& [other, relation] : accessible->relations(QAccessible::Label))
            labelledBy.push_back(other->object());
        EXPECT_EQ(labelledBy, std::vector<QObject*>{labels[row]});
    }
}

TEST_F(AccessibilityTest, ModeAndCommandButtonsHaveNames) {
    const std::pair<QWidget*, const char*> named[] = {
        {Control<TSpeedButton>(*form, "SpeedButton3"), "Ingreso"},
        {Control<TSpeedButton>(*form, "SpeedButton4"), "Listado"},
        {Control<TSpeedButton>(*form, "SpeedButton5"), "Buscar"},
        {Control<TSpeedButton>(*form, "SpeedButton6"), "Borrado"},
        {Control<TSpeedButton>(*form, "SpeedButton7"), "Modificar"},
        {Control<TSpeedButton>(*form, "SpeedButton8"), "Impresión"},
        {Control<QPushButton>(*form, "Button5"), "Primer Registro"},
        {Control<QPushButton>(*form, "Button2"), "Registro Anterior"},
        {Control<QPushButton>(*form, "Button3"), "Registro Siguiente"},
        {Control<QPushButton>(*form, "Button6"), "Último Registro"},
        {form->BackToNameButton(), "Nueva Búsqueda"},
        {Control<QPushButton>(*form, "Button7"), "Fuentes ..."},
        {Control<QPushButton>(*form, "Button8"), "Imprimir Empleado"},
        {Control<QPushButton>(*form, "Button9"), "Imprimir todos los Empleados"},
    };
    for (const auto& [widget, name] : named) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(AccessibleName(widget), QString::fromUtf8(name));
    }
    // The commit button is named by the caption its mode writes.
    OpenDataFile(WriteDataFile("datos.orv", {}));
    // The mode buttons are disabled until a file is open, so this click has to follow
    // OpenDataFile.
    Control<TSpeedButton>(*form, "SpeedButton3")->Click();
    EXPECT_EQ(AccessibleName(form->CommitButton()), QStringLiteral("Guardar Empleado"));
    Control<TSpeedButton>(*form, "SpeedButton5")->Click();
    // The expected name is the caption less the "&" that marks its mnemonic.
    EXPECT_EQ(AccessibleName(form->CommitButton()), form->CommitButton()->text().remove('&'));
    // Without this check, a caption left over from the previous mode would pass the line above,
    // since name and text would still agree.
    EXPECT_NE(form->CommitButton()->text(), QStringLiteral("Guardar Empleado"));
}

// One row of the key table: `name` becomes the test's suffix, and `key` is cast to Qt::Key when it
// is pressed.
struct ModeKeyCase {
    const char* name;
    int key;
    const char* button;  // its object name
};

class ModeKeys : public AccessibilityTest, public ::testing::WithParamInterface<ModeKeyCase> {};

// Ctrl+1 .. Ctrl+6 press the mode buttons from left to right, as a click does:
// the set-up runs, and the same key again raises the button.
TEST_P(ModeKeys, PressTheirModeButton) {
    TSpeedButton* button = Control<TSpeedButton>(*form, GetParam().button);
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), nullptr) << "disabled until a data file is chosen";

    OpenDataFile(WriteDataFile("datos.orv", {Record("Ana")}));
    // Sent to the name edit rather than the window: the shortcut has to work from inside a text
    // field too.
    QTest::keyClick(form->TypedName(), Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), button);
    QTest::keyClick(form.get(), Qt::Key(GetParam().key), Qt::ControlModifier);
    EXPECT_EQ(DownModeButton(), nullptr);
}

// GoogleTest allows only ASCII letters, digits and underscores in these names, hence "Impresion"
// without its accent.
INSTANTIATE_TEST_SUITE_P(Cases, ModeKeys,
                         ::testing::Values(ModeKeyCase{"Ingreso", Qt::Key_1, "SpeedButton3"},
                                           ModeKeyCase{"Listado", Qt::Key_2, "SpeedButton4"},
                                           ModeKeyCase{"Buscar", Qt::Key_3, "SpeedButton5"},
                                           ModeKeyCase{"Borrado", Qt::Key_4, "SpeedButton6"},
                                           ModeKeyCase{"Modificar", Qt::Key_5, "SpeedButton7"},
                                           ModeKeyCase{"Impresion", Qt::Key_6, "SpeedButton8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// F10 opens the file menu; from there the arrows reach every item and
// "Acerca de...", and Return runs the chosen one.
TEST_F(AccessibilityTest, F10OpensTheFileMenuAndTheArrowsReachTheAboutBox) {
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_TRUE(Control<QMenu>(*form, "Archivo1")->isVisible());
    EXPECT_EQ(form->menuBar()->activeAction(), Control<QMenu>(*form, "Archivo1")->menuAction());

    // The key goes to the open menu, which closes and passes the selection to the next entry of
    // the bar. That entry is a plain action, so it is only highlighted until Return triggers it.
    QTest::keyClick(Control<QMenu>(*form, "Archivo1"), Qt::Key_Right);
    EXPECT_FALSE(Control<QMenu>(*form, "Archivo1")->isVisible());
    EXPECT_EQ(form->menuBar()->activeAction(), Control<QAction>(*form, "Acercade1"));
    QTest::keyClick(form->menuBar(), Qt::Key_Return);
    EXPECT_EQ(dialogs.CallsOf(ScriptedDialogs::Kind::About).size(), 1u);
}

TEST_F(AccessibilityTest, AnEmployeeIsAddedWithTheKeyboardAlone) {
    const QString path = WriteDataFile("datos.orv", {});
    OpenDataFile(path);
    ShowActive();
    QTest::keyClick(form.get(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(Control<TSpeedButton>(*form, "SpeedButton3")->Down());
    // Focus is set by code here; the keyboard path under test goes from this edit by Tab straight
    // to the commit button, which Space then presses.
    form->TypedName()->setFocus();
    QTest::keyClicks(form->TypedName(), "Ana");
    QTest::keyClick(form->TypedName(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->CommitButton());
    QTest::keyClick(form->CommitButton(), Qt::Key_Space);
    // Read back from the disk, where the file began with no records, so the name can only come
    // from this commit.
    EXPECT_EQ(Names(ReadDataFile(path)), std::vector<std::string>{"Ana"});
}

}  // namespace

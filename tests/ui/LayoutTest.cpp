// The main window as it stands at start: every control's place, size,
// caption, hint, font, visibility and enabled state, the menu, the window
// itself and the keyboard order.
#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include "platform/SpeedButton.h"
#include "support/ProgramFixture.h"

namespace {

// Pictures compared pixel by pixel, as the screen gets them.
bool SameImage(const QImage& a, const QImage& b) {
    // The palette pictures from the resources and the 32-bit ones from pixmaps have to share a
    // format, or equal pixels would count as different.
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
           b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// No real width is negative, so this value can only mean that the width is not compared. Such
// widths depend on the fonts of the machine.
constexpr int Fitted = -1;  // auto-sized label: width follows the caption

// One control as it must stand before any file is chosen. The name is the Qt object name, and the
// position counts from the client area, below the menu bar.
struct ControlRow {
    const char* name;
    int left, top, width, height;
    const char* caption;
    // A lone "*" stands for a hint that must not be empty but whose text is not compared.
    const char* hint;
    int fontPixels;
    bool bold;
    // Means not hidden on its own account, whether or not the window itself is on screen.
    bool visible;
    bool enabled;
};

// Window font: "MS Sans Serif" 13 pixels; mode buttons 11; edits 12.
const ControlRow Controls[] = {
    {"SpeedButton3", 35, 24, 41, 25, "Ingreso", "Ingresar Empleados", 11, false, true, false},
    {"SpeedButton4", 87, 24, 40, 25, "Listado", "Listado de Empleados", 11, false, true, false},
    {"SpeedButton5", 137, 24, 39, 25, "Buscar", "Buscar un Empleado", 11, false, true, false},
    {"SpeedButton6", 187, 24, 46, 25, "Borrado", "Borrar un Empleado", 11, false, true, false},
    {"SpeedButton7", 244, 24, 53, 25, "Modificar", "Modificar un Empleado", 11, false, true, false},
    {"SpeedButton8", 309, 24, 52, 25, "Impresión", "Imprimir Datos de un Empleado", 11, false, true, false},
    {"Bevel2", 0, 0, 457, 9, "", "", 13, false, true, true},
    {"Bevel1", -16, 9, 473, 0, "", "", 13, false, true, true},
    {"Bevel3", 1, 56, 457, 9, "", "", 13, false, true, true},
    {"Image1", 400, 16, 32, 32, "", "*", 13, false, true, true},
    {"Label13", 184, 72, Fitted, 16, "", "", 13, true, false, true},
    {"Label16", 304, 72, Fitted, 16, "", "", 13, false, true, true},
    {"Label1", 40, 114, Fitted, 16, "", "", 13, false, false, true},
    {"Label2", 40, 135, Fitted, 16, "", "", 13, false, false, true},
    {"Label3", 40, 156, Fitted, 16, "", "", 13, false, false, true},
    {"Label4", 40, 177, Fitted, 16, "", "", 13, false, false, true},
    {"Label5", 40, 198, Fitted, 16, "", "", 13, false, false, true},
    {"Label6", 40, 219, Fitted, 16, "", "", 13, false, false, true},
    {"Label7", 40, 240, Fitted, 16, "", "", 13, false, false, true},
    {"Label8", 40, 261, Fitted, 16, "", "", 13, false, false, true},
    {"Label9", 40, 282, Fitted, 16, "", "", 13, false, false, true},
    {"Label10", 40, 304, Fitted, 16, "", "", 13, false, false, true},
    {"Label11", 40, 325, Fitted, 16, "", "", 13, false, false, true},
    {"Label12", 40, 346, Fitted, 16, "", "", 13, false, false, true},
    {"Edit1", 178, 112, 225, 21, "", "", 12, false, false, true},
    {"Edit2", 178, 133, 225, 21, "", "", 12, false, false, true},
    {"Edit3", 178, 154, 225, 21, "", "", 12, false, false, true},
    {"Edit4", 178, 175, 225, 21, "", "", 12, false, false, true},
    {"Edit5", 178, 196, 135, 21, "", "", 12, false, false, true},
    {"Edit6", 178, 217, 135, 21, "", "", 12, false, false, true},
    {"Edit7", 178, 238, 135, 21, "", "", 12, false, false, true},
    {"Edit8", 178, 259, 135, 21, "", "", 12, false, false, true},
    {"Edit9", 178, 280, 135, 21, "", "", 12, false, false, true},
    {"Edit10", 178, 302, 135, 21, "", "", 12, false, false, true},
    {"Edit11", 178, 323, 135, 21, "", "", 12, false, false, true},
    {"Edit12", 178, 344, 135, 21, "", "", 12, false, false, true},
    {"Button1", 152, 400, 129, 33, "", "", 13, false, false, true},
    {"Button4", 304, 400, 121, 33, "Nueva Búsqueda", "", 13, false, false, true},
    {"Button5", 56, 408, 25, 25, "<<", "Primer Registro", 13, false, false, true},
    {"Button2", 88, 408, 25, 25, "<", "Registro Anterior", 13, false, false, true},
    {"Button3", 328, 408, 25, 25, ">", "Registro Siguiente", 13, false, false, true},
    {"Button6", 360, 408, 25, 25, ">>", "Último Registro", 13, false, false, true},
    {"Label14", 136, 416, 135, 16, "TOTAL  REGISTROS :", "", 13, false, false, true},
    {"Label15", 280, 416, Fitted, 16, "", "", 13, false, false, true},
    {"Button7", 8, 384, 81, 33, "Fuentes ...", "Fuente del texto a Imprimir", 13, false, false, true},
    {"Button8", 120, 384, 121, 33, "Imprimir Empleado", "Imprime un empleado seleccionado", 13, false, false, true},
    {"Button9", 264, 384, 185, 33, "Imprimir todos los Empleados", "Imprime todos los empleados del Archivo", 13, false,
     false, true},
};

// Gives the text of the kinds of widget that have one. Frames such as the bevels fall through to
// an empty string, which is what their table rows expect.
QString CaptionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    // For an edit this is its content, so the empty captions in the table also prove that the
    // edits start blank.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    return {};
}

class LayoutTest : public ProgramFixture {
protected:
    // The menu bar lies outside this widget, so its height does not shift the table's coordinates.
    QWidget* Client() { return form->centralWidget(); }
};

TEST_F(LayoutTest, EveryControlStandsAsAtStart) {
    for (const ControlRow& row : Controls) {
        // Names the row in a failure message, as all rows share the same checks.
        SCOPED_TRACE(row.name);
        auto* widget = Client()->findChild<QWidget*>(QString::fromLatin1(row.name));
        // Stops the test here, because the checks below use the pointer.
        ASSERT_NE(widget, nullptr);
        // findChild searches all levels, while x() and y() count from the direct parent. A control
        // moved into a nested panel could be found with the right numbers in the wrong place.
        EXPECT_EQ(widget->parentWidget(), Client());
        EXPECT_EQ(widget->x(), row.left);
        EXPECT_EQ(widget->y(), row.top);
        if (row.width != Fitted) EXPECT_EQ(widget->width(), row.width);
        EXPECT_EQ(widget->height(), row.height);
        // The table holds accented captions such as "Nueva Búsqueda" as UTF-8 bytes.
        EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption));
        // Wrapped in a QByteArray to compare the text; two plain char pointers would compare
        // addresses.
        if (QByteArray(row.hint) == "*")
            EXPECT_FALSE(widget->toolTip().isEmpty()) << "the globe carries a credit hint";
        else
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(row.hint));
        // QFont gives back the family that was asked for, not the one the system found, so this
        // holds on a machine without that font.
        EXPECT_EQ(widget->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(widget->font().pixelSize(), row.fontPixels);
        EXPECT_EQ(widget->font().bold(), row.bold);
        // isVisible() would be false for every control until the window is shown; isHidden() tells
        // whether the control itself was hidden.
        EXPECT_EQ(!widget->isHidden(), row.visible);
        EXPECT_EQ(widget->isEnabled(), row.enabled);
    }
}

TEST_F(LayoutTest, ModeButtonsFormOneGroupWithNoneDown) {
    // The buttons share one group, and AllowAllUp is what permits the starting state with none of
    // them down. Without focus they also stay out of the keyboard order tested further down.
    for (auto* button : form->ModeButtons()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->GroupIndex, 1);
        EXPECT_TRUE(button->AllowAllUp);
        EXPECT_FALSE(button->Down());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(LayoutTest, TextsAreBlackExceptTheRedCommitButton) {
    EXPECT_EQ(form->CommitButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // One widget of each kind that carries text: push button, label, edit and speed button.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{form->BackToNameButton(), Control<QLabel>(*form, "Label13"), form->TypedName(),
                                         Control<TSpeedButton>(*form, "SpeedButton3")}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // Each kind draws its text from a different palette role. Asking an edit for ButtonText,
        // for example, would check a colour it does not use.
        const QPalette::ColorRole role = qobject_cast<QLineEdit*>(widget) ? QPalette::Text
                                         : qobject_cast<QLabel*>(widget)  ? QPalette::WindowText
                                                                          : QPalette::ButtonText;
        // The active group is named because SpeedButton3 is disabled at start, and a plain lookup
        // would return its disabled colour.
        EXPECT_EQ(widget->palette().color(QPalette::Active, role), QColor(Qt::black));
    }
}

TEST_F(LayoutTest, WindowIsFixedWithItsCaptionIconAndMenuBackground) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Programa para Control de Empleados"));
    EXPECT_EQ(Client()->size(), QSize(458, 457));
    // Equal limits leave the user no size to drag to.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    // The menu bar's height depends on style and font, so it is added as measured: a bar 22 pixels
    // high would make the window 479.
    EXPECT_EQ(form->height(), 457 + form->menuBar()->sizeHint().height());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Qt passes a hint request from a control without a hint up to its parents, so a text here
    // would pop up over such controls.
    EXPECT_TRUE(form->toolTip().isEmpty());
    EXPECT_EQ(form->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form->font().pixelSize(), 13);
    // Compared with the palette of menus and not with a fixed colour, so it holds under different
    // system themes.
    EXPECT_EQ(Client()->palette().color(QPalette::Window), QApplication::palette("QMenu").color(QPalette::Window));
    const QImage globe(QStringLiteral(":/images/globe.png"));
    // A missing resource would load as a null image, and two null images compare equal. This check
    // keeps the comparisons below from passing on nothing.
    ASSERT_EQ(globe.size(), QSize(32, 32));
    EXPECT_TRUE(SameImage(form->windowIcon().pixmap(32, 32).toImage(), globe));
    EXPECT_TRUE(SameImage(Control<QLabel>(*form, "Image1")->pixmap().toImage(), globe));
    EXPECT_TRUE(Control<QLabel>(*form, "Image1")->hasScaledContents());
}

TEST_F(LayoutTest, MenuHasItsItemsAccessLettersAndNoShortcuts) {
    // "Archivo" and "Acerca de..." keep their places; "Nómina" follows them.
    ASSERT_EQ(form->menuBar()->actions().size(), 3);
    // A menu sits in the bar through its menuAction(), so that is the object to compare with.
    EXPECT_EQ(form->menuBar()->actions()[0], Control<QMenu>(*form, "Archivo1")->menuAction());
    EXPECT_EQ(Control<QMenu>(*form, "Archivo1")->title(), QStringLiteral("Archivo"));
    EXPECT_EQ(form->menuBar()->actions()[1], Control<QAction>(*form, "Acercade1"));
    EXPECT_EQ(Control<QAction>(*form, "Acercade1")->text(), QStringLiteral("Acerca de..."));
    // With no submenu attached, a click on this entry triggers it directly.
    EXPECT_EQ(Control<QAction>(*form, "Acercade1")->menu(), nullptr);
    EXPECT_EQ(form->menuBar()->actions()[2], Control<QMenu>(*form, "Nomina1")->menuAction());
    const QList<QAction*> items = Control<QMenu>(*form, "Archivo1")->actions();
    // Asserted before the items are read by index, since a shorter list would be read past its
    // end.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], Control<QAction>(*form, "Nuevo1"));
    EXPECT_EQ(items[1], Control<QAction>(*form, "Abrir1"));
    EXPECT_EQ(items[2], Control<QAction>(*form, "N1"));
    EXPECT_EQ(items[3], Control<QAction>(*form, "Salir1"));
    // The "&" marks the access letter used while the menu is open. It is part of the text and is
    // not a shortcut, which the loop below requires to be empty.
    EXPECT_EQ(Control<QAction>(*form, "Nuevo1")->text(), QStringLiteral("&Nuevo"));
    EXPECT_EQ(Control<QAction>(*form, "Abrir1")->text(), QStringLiteral("&Abrir"));
    EXPECT_EQ(Control<QAction>(*form, "Salir1")->text(), QStringLiteral("&Salir"));
    EXPECT_TRUE(Control<QAction>(*form, "N1")->isSeparator());
    // Being a separator does not disable an action in Qt, so this is a setting of its own.
    EXPECT_FALSE(Control<QAction>(*form, "N1")->isEnabled());
    for (QAction* action : {Control<QAction>(*form, "Nuevo1"), Control<QAction>(*form, "Abrir1"),
                            Control<QAction>(*form, "Salir1"), Control<QAction>(*form, "Acercade1")}) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
}

TEST_F(LayoutTest, KeyboardOrderPutsButton1AfterEdit1AndEdit3AfterEdit12) {
    // Nearly all of these are hidden at start. The list gives the order over all panels, of which
    // the user meets only the visible part.
    const QStringList expected = {"Edit1",   "Button1", "Edit2",   "Edit4",   "Edit5",   "Edit6",   "Edit7",
                                  "Edit8",   "Edit9",   "Edit10",  "Edit11",  "Edit12",  "Edit3",   "Button2",
                                  "Button3", "Button4", "Button5", "Button6", "Button7", "Button8", "Button9"};
    QStringList order;
    QWidget* widget = form->TypedName();
    // The focus chain is a ring that also runs through labels and other widgets. The test sits at
    // the end because the walk starts on the widget that ends it; tested first, the loop would
    // never run.
    do {
        // Checks the tab bit alone, so widgets that also take focus by click count, while those
        // without focus drop out.
        if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form->TypedName());
    EXPECT_EQ(order, expected);
}

TEST_F(LayoutTest, PanelRowsPairEditsWithLabelsInRowOrder) {
    const auto edits = form->PanelEdits();
    const auto labels = form->PanelLabels();
    // Array rows count from 0 and names from 1: row 0 is Edit1 with Label1, row 11 is Edit12 with
    // Label12.
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(edits[row]->objectName(), QStringLiteral("Edit%1").arg(row + 1));
        EXPECT_EQ(labels[row]->objectName(), QStringLiteral("Label%1").arg(row + 1));
        // This is the default limit of a QLineEdit.
        EXPECT_EQ(edits[row]->maxLength(), 32767) << "no length limit of their own";
    }
    // The row labels are empty at start, so their texts and fitted widths can only be checked
    // after this call.
    form->ShowFieldCaptions();
    EXPECT_EQ(Control<QLabel>(*form, "Label3")->text(), QStringLiteral("Teléfono"));
    // The label must have grown to its new caption; a width kept from the empty text would cut it
    // off.
    EXPECT_EQ(Control<QLabel>(*form, "Label3")->width(), Control<QLabel>(*form, "Label3")->sizeHint().width());
    EXPECT_EQ(Control<QLabel>(*form, "Label11")->text(), QStringLiteral("Precio H. Común"));
}

}  // namespace

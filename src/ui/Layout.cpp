// The main window's controls: places, sizes, captions, fonts and hints.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include "platform/DriveC.h"
#include "platform/SpeedButton.h"
#include "platform/Fonts.h"
#include "ui/Pictures.h"
#include "ui/Unit1.h"
#include "platform/Windows1252Edit.h"

namespace {

// Size in window pixels of the area below the menu bar. CreateControls gives it to the central
// widget, then fixes the window at 458 by 457 plus the menu bar's height. Every position in this
// file is relative to this area, and since the user cannot resize the window, a control placed
// past these edges is cut off.
constexpr int ClientWidth = 458;
constexpr int ClientHeight = 457;

// What differs from one mode button to the next; the top (24) and height (25) are the same for all
// and are written in the loop. The texts are plain char pointers so that the table can be
// constexpr, and they are read back as UTF-8, which the "ó" of "Impresión" needs.
struct ModeButtonLook {
    int left, width;
    const char* caption;
    const char* hint;
};
// The order is fixed: entry i becomes SpeedButton i+3, so entry 2, "Buscar", is SpeedButton5. The
// buttons stand 10 to 12 pixels apart (35 + 41 = 76, the next starts at 87), so widening one means
// moving those to its right.
constexpr ModeButtonLook ModeButtonLayout[6] = {
    {35, 41, "Ingreso", "Ingresar Empleados"},       {87, 40, "Listado", "Listado de Empleados"},
    {137, 39, "Buscar", "Buscar un Empleado"},       {187, 46, "Borrado", "Borrar un Empleado"},
    {244, 53, "Modificar", "Modificar un Empleado"}, {309, 52, "Impresión", "Imprimir Datos de un Empleado"},
};

// Label top and edit top of each panel row.
constexpr int RowTops[12][2] = {
    {114, 112}, {135, 133}, {156, 154}, {177, 175}, {198, 196}, {219, 217},
    {240, 238}, {261, 259}, {282, 280}, {304, 302}, {325, 323}, {346, 344},
};

// The parent owns the frame and deletes it; the caller only keeps the pointer.
QFrame* MakeBevel(QWidget* parent, QRect geometry, QFrame::Shape shape) {
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(shape);
    bevel->setFrameShadow(QFrame::Raised);
    bevel->setGeometry(geometry);
    bevel->show();
    return bevel;
}

QPushButton* MakeButton(QWidget* parent, QRect geometry, const QString& caption, const QString& hint,
                        const QFont& font) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    if (!hint.isEmpty()) button->setToolTip(hint);
    // A child hidden explicitly stays hidden when its window is shown, so each button made here
    // waits for its own show().
    button->hide();
    return button;
}

}  // namespace

// Builds the whole window once, from the constructor, before ConnectHandlers, which needs the
// controls to exist. The order is menu, top band, field panel, bottom band, dialog settings, then
// keyboard access and tab order, which work on finished controls. Most panel and bottom band
// controls are left hidden for the modes to show.
void TForm1::CreateControls() {
    setWindowTitle(QStringLiteral("Programa para Control de Empleados"));
    // This replaces the whole set of flags, so what is not listed, such as the maximize button, is
    // absent.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(GlobeIcon());
    // Children without a font of their own inherit this one, as the row captions do; the edits and
    // mode buttons set smaller ones.
    const QFont windowFont = MsSansSerif(13);
    setFont(windowFont);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    client->setPalette(palette);
    setCentralWidget(client);

    // Menu
    MainMenu1 = menuBar();
    Archivo1 = MainMenu1->addMenu(QStringLiteral("Archivo"));
    Nuevo1 = Archivo1->addAction(QStringLiteral("&Nuevo"));
    Abrir1 = Archivo1->addAction(QStringLiteral("&Abrir"));
    N1 = Archivo1->addSeparator();
    N1->setEnabled(false);
    Salir1 = Archivo1->addAction(QStringLiteral("&Salir"));
    Acercade1 = MainMenu1->addAction(QStringLiteral("Acerca de..."));
    for (QAction* action : {Nuevo1, Abrir1, N1, Salir1, Acercade1})
        action->setObjectName(action == Nuevo1   ? "Nuevo1"
                              : action == Abrir1 ? "Abrir1"
                              : action == N1     ? "N1"
                              : action == Salir1 ? "Salir1"
                                                 : "Acercade1");
    Archivo1->setObjectName(QStringLiteral("Archivo1"));
    // Called after "Acerca de..." is added, because the menu bar appends: this is what puts
    // "Nómina" to its right.
    CreatePayrollMenu();

    // Top band
    TSpeedButton** modeButtons[6] = {&SpeedButton3, &SpeedButton4, &SpeedButton5,
                                     &SpeedButton6, &SpeedButton7, &SpeedButton8};
    // The array holds the addresses of the member pointers, so storing through it fills
    // SpeedButton3 to SpeedButton8.
    for (int i = 0; i < 6; ++i) {
        auto* button = new TSpeedButton(client);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 3));
        button->setGeometry(ModeButtonLayout[i].left, 24, ModeButtonLayout[i].width, 25);
        button->setText(QString::fromUtf8(ModeButtonLayout[i].caption));
        button->setToolTip(QString::fromUtf8(ModeButtonLayout[i].hint));
        button->setFont(MsSansSerif(11));
        // One shared group lets at most one mode button be down, and AllowAllUp lets none be, the
        // case Mode::None stands for.
        button->GroupIndex = 1;
        button->AllowAllUp = true;
        button->setEnabled(false);
        *modeButtons[i] = button;
    }
    Bevel2 = MakeBevel(client, QRect(0, 0, 457, 9), QFrame::Panel);
    Bevel1 = MakeBevel(client, QRect(-16, 9, 473, 0), QFrame::HLine);
    Bevel3 = MakeBevel(client, QRect(1, 56, 457, 9), QFrame::Panel);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel3->setObjectName(QStringLiteral("Bevel3"));

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(400, 16, 32, 32);
    // At ratio 1.5 the picture has 48 x 48 device pixels, which fill these 32 x 32 window pixels.
    // The ratio is read once, here; scaled contents keep the picture at the label's size
    // afterwards.
    Image1->setPixmap(GlobePicture(devicePixelRatioF()));
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip(QStringLiteral("Programa de Orvandel: hecho por el equipo de Empleados"));

    // Record heading
    Label13 = new QLabel(client);
    Label13->setObjectName(QStringLiteral("Label13"));
    // Width 0 until there is a caption: SetCaption fits the width to the text and keeps the height
    // of 16. Text set without it would stay invisible.
    Label13->setGeometry(184, 72, 0, 16);
    Label13->setFont(MsSansSerif(13, true));
    Label13->hide();
    Label16 = new QLabel(client);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setGeometry(304, 72, 0, 16);

    // Field panel
    QLineEdit** edits[12] = {&Edit1, &Edit2, &Edit3, &Edit4,  &Edit5,  &Edit6,
                             &Edit7, &Edit8, &Edit9, &Edit10, &Edit11, &Edit12};
    QLabel** labels[12] = {&Label1, &Label2, &Label3, &Label4,  &Label5,  &Label6,
                           &Label7, &Label8, &Label9, &Label10, &Label11, &Label12};
    // Row 0 makes Label1 and Edit1, row 11 Label12 and Edit12. Each edit starts 2 pixels above its
    // caption, and the rows are 21 pixels apart, the height of an edit, except for 22 between the
    // ninth and tenth.
    for (int row = 0; row < 12; ++row) {
        auto* label = new QLabel(client);
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        label->setGeometry(40, RowTops[row][0], 0, 16);
        label->hide();
        *labels[row] = label;
        QLineEdit* edit = new Windows1252Edit(client);
        edit->setObjectName(QStringLiteral("Edit%1").arg(row + 1));
        // The first four rows end at x = 403, the others at 313.
        edit->setGeometry(178, RowTops[row][1], row < 4 ? 225 : 135, 21);
        edit->setFont(MsSansSerif(12));
        edit->hide();
        // The caption is written only when a mode shows the row; screen
        // readers have the field's name from the start.
        edit->setAccessibleName(FieldCaptions()[row]);
        // With a buddy, an ampersand in the caption marks an access key that focuses the edit, and
        // is no longer shown as a character.
        label->setBuddy(edit);
        *edits[row] = edit;
    }

    // Bottom band
    QFont red = windowFont;
    Button1 = MakeButton(client, QRect(152, 400, 129, 33), QString(), QString(), red);
    QPalette redText = Button1->palette();
    redText.setColor(QPalette::ButtonText, Qt::red);
    Button1->setPalette(redText);
    // The modes share this band, so places overlap: Button4 spans x 304 to 425 and covers both
    // Button3 (from 328) and Button6 (from 360). Controls of different modes must not be shown
    // together.
    Button4 = MakeButton(client, QRect(304, 400, 121, 33), QStringLiteral("Nueva Búsqueda"), {}, windowFont);
    Button5 =
        MakeButton(client, QRect(56, 408, 25, 25), QStringLiteral("<<"), QStringLiteral("Primer Registro"), windowFont);
    Button2 = MakeButton(client, QRect(88, 408, 25, 25), QStringLiteral("<"), QStringLiteral("Registro Anterior"),
                         windowFont);
    Button3 = MakeButton(client, QRect(328, 408, 25, 25), QStringLiteral(">"), QStringLiteral("Registro Siguiente"),
                         windowFont);
    Button6 = MakeButton(client, QRect(360, 408, 25, 25), QStringLiteral(">>"), QStringLiteral("Último Registro"),
                         windowFont);
    Label14 = new QLabel(QStringLiteral("TOTAL  REGISTROS :"), client);
    Label14->setGeometry(136, 416, 135, 16);
    Label14->hide();
    Label15 = new QLabel(client);
    // Starts at width 0 like the heading; up to Button3 at x = 328 there are 48 pixels for the
    // number.
    Label15->setGeometry(280, 416, 0, 16);
    Label15->hide();
    Button7 = MakeButton(client, QRect(8, 384, 81, 33), QStringLiteral("Fuentes ..."),
                         QStringLiteral("Fuente del texto a Imprimir"), windowFont);
    Button8 = MakeButton(client, QRect(120, 384, 121, 33), QStringLiteral("Imprimir Empleado"),
                         QStringLiteral("Imprime un empleado seleccionado"), windowFont);
    Button9 = MakeButton(client, QRect(264, 384, 185, 33), QStringLiteral("Imprimir todos los Empleados"),
                         QStringLiteral("Imprime todos los empleados del Archivo"), windowFont);
    // In number order, unlike the creation order above, because the object name comes from the
    // index.
    QPushButton* buttons[9] = {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9};
    for (int i = 0; i < 9; ++i) buttons[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    Label14->setObjectName(QStringLiteral("Label14"));
    Label15->setObjectName(QStringLiteral("Label15"));

    // The file dialogs of the file menu: "Programa" and "Pograma" as the old program had them.
    SaveDialog1 = {QStringLiteral("orv"), QStringLiteral("Archivos del Programa de Orvo|*.orv"), DriveCRoot(),
                   /*OverwritePrompt=*/true, /*FileMustExist=*/true};
    // The values are positional, so they must follow the order of the structure's fields. No
    // dialog is opened here.
    OpenDialog1 = {QStringLiteral("orv"), QStringLiteral("Archivos del Pograma de Orvo|*.orv"), DriveCRoot(),
                   /*OverwritePrompt=*/false, /*FileMustExist=*/true};

    // Must follow the captions and hints, which it copies as they are at this moment.
    CreateKeyboardAccess();

    // Keyboard order: Edit3 after Edit12, Button1 right after Edit1.
    QWidget* order[] = {Edit1,  Button1, Edit2,   Edit4,   Edit5,   Edit6,   Edit7,   Edit8,   Edit9,   Edit10, Edit11,
                        Edit12, Edit3,   Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9};
    // Each call places one control right after the one before it, so the pairs must be linked from
    // first to last: Edit1 to Button1, then Button1 to Edit2. Hidden controls are skipped when the
    // user tabs.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    // Fixed size: the client area below the menu bar, no resizing.
    setFixedSize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
}

// Meant to run once: a second call would register the same shortcuts again, and Qt triggers
// neither of two actions that share a key.
void TForm1::CreateKeyboardAccess() {
    // Names for screen readers where the caption says too little (the arrows)
    // and descriptions from the hints. Button1's name follows the caption each
    // mode writes, so it is left to Qt.
    for (auto* button : ModeButtons()) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    for (QPushButton* button : {Button2, Button3, Button5, Button6}) {
        // Name and description are swapped against the other buttons: Button5 is read as "Primer
        // Registro", described by "<<".
        button->setAccessibleName(button->toolTip());
        button->setAccessibleDescription(button->text());
    }
    for (QPushButton* button : {Button4, Button7, Button8, Button9}) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    Image1->setAccessibleName(QStringLiteral("Acerca de..."));
    Image1->setAccessibleDescription(Image1->toolTip());

    // The mode buttons never take the focus, and the menu bar's captions
    // carry no access letter: keys of their own reach them without changing
    // what the window shows. They work from any of the program's windows
    // (the splash too) and not while a dialog is up.
    const auto addKey = [this](const QString& name, const QKeySequence& key, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        // A shortcut works only once its action belongs to a widget; these are in no menu, so the
        // window itself holds them.
        addAction(action);
    };
    const auto modeButtons = ModeButtons();
    for (int i = 0; i < 6; ++i) {
        TSpeedButton* button = modeButtons[i];
        // The digit keys have consecutive codes, so i = 0 gives Ctrl+1 for "Ingreso" and i = 5
        // gives Ctrl+6 for "Impresión".
        const QKeySequence key(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + i)));
        // The pointer is captured by value, since the loop variable is gone when the key is
        // pressed.
        addKey(button->objectName() + QStringLiteral("Key"), key, [button] { button->Click(); });
    }
    addKey(QStringLiteral("MenuKey"), QKeySequence(Qt::Key_F10),
           [this] { MainMenu1->setActiveAction(Archivo1->menuAction()); });
}

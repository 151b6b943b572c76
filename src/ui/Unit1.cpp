#include "ui/Unit1.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include "platform/Printer.h"
#include "platform/SpeedButton.h"
#include "platform/Fonts.h"
#include "ui/Unit2.h"

namespace {

// Forwards double clicks on the globe picture to its handler.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            onDoubleClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onDoubleClick_;
};

}  // namespace

TForm1::TForm1(TApplication& application, QWidget* parent)
    : QMainWindow(parent), Printer(std::make_unique<TPrinter>()), Application(application) {
    CreateControls();
    ConnectHandlers();
    // The creation event runs once the window is built, before it is shown;
    // a failure in it is shown and the start goes on.
    Application.Guard([this] { FormCreate(); });
    // An interrupted change found that cannot be applied is set aside, and
    // the user is told in a plain notice; those whose data file is gone are
    // set aside now, so that they never wait for a file that takes its place.
    previousNoticeSink_ = SetJournalNoticeSink(
        [this](const std::string& text) { Application.ShowMessage(QString::fromStdString(text)); });
    Application.Guard([] { RetireOrphanedEntries(); });
}

TForm1::~TForm1() { SetJournalNoticeSink(std::move(previousNoticeSink_)); }

void TForm1::SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    const int height = label->height();
    label->adjustSize();
    label->resize(label->sizeHint().width(), height);
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool goAhead = false;
    Application.Guard([&] { goAhead = FormClose(); });
    if (!goAhead) {
        event->ignore();
        return;
    }
    // The main window closes: the program ends, the splash with it.
    if (Form2) Form2->close();
    event->accept();
}

void TForm1::ConnectHandlers() {
    auto bind = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, Application.Guarded([this, handler] { (this->*handler)(); }));
    };
    auto bindAction = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, Application.Guarded([this, handler] { (this->*handler)(); }));
    };
    auto bindSpeed = [this](TSpeedButton* button, void (TForm1::*handler)()) {
        button->OnClick = Application.Guarded([this, handler] { (this->*handler)(); });
    };
    bindAction(Nuevo1, &TForm1::Nuevo1Click);
    bindAction(Abrir1, &TForm1::Abrir1Click);
    bindAction(Salir1, &TForm1::Salir1Click);
    bindAction(Acercade1, &TForm1::Acercade1Click);
    bindSpeed(SpeedButton3, &TForm1::SpeedButton3Click);
    bindSpeed(SpeedButton4, &TForm1::SpeedButton4Click);
    bindSpeed(SpeedButton5, &TForm1::SpeedButton5Click);
    bindSpeed(SpeedButton6, &TForm1::SpeedButton6Click);
    bindSpeed(SpeedButton7, &TForm1::SpeedButton7Click);
    bindSpeed(SpeedButton8, &TForm1::SpeedButton8Click);
    bind(Button1, &TForm1::Button1Click);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);
    bind(Button5, &TForm1::Button5Click);
    bind(Button6, &TForm1::Button6Click);
    bind(Button7, &TForm1::Button7Click);
    bind(Button8, &TForm1::Button8Click);
    bind(Button9, &TForm1::Button9Click);
    Image1->installEventFilter(new DoubleClickFilter(Image1, Application.Guarded([this] { Image1DblClick(); })));
}

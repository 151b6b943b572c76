// The start-up peer: a minimal Qt program showing a main window of the same
// size as ours with a one-menu menu bar. With EMPLEADOS_EXIT_AFTER_FIRST_PAINT
// set it ends right after its first paint, as the program does.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <cstdlib>

namespace {
class ExitOnPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) std::_Exit(0);
        return false;
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Archivo"))->addAction(QStringLiteral("Salir"));
    auto* client = new QWidget(&window);
    client->setFixedSize(458, 457);
    window.setCentralWidget(client);
    ExitOnPaint exitOnPaint;
    if (std::getenv("EMPLEADOS_EXIT_AFTER_FIRST_PAINT")) window.installEventFilter(&exitOnPaint);
    window.show();
    return app.exec();
}

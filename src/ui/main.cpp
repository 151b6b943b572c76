#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>
#include "cli/CommandLine.h"
#include "platform/Application.h"
#include "platform/HeapTuning.h"
#include "platform/QtDialogs.h"
#include "platform/SpanishTranslations.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {
// For the start-up benchmark: with EMPLEADOS_EXIT_AFTER_FIRST_PAINT set, the
// program ends as soon as the main window paints for the first time.
class ExitOnFirstPaint : public QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) std::_Exit(0);
        return false;
    }
};
}  // namespace

int main(int argc, char* argv[]) {
    KeepHeapBetweenPrintedPages();
    // With arguments the program is a command-line tool on the same data and
    // print layers: no window, and no display needed.
    if (argc > 1) return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);

    QApplication qt(argc, argv);
    InstallFontSubstitutes();
    InstallSpanishTranslations();
    QtDialogs dialogs;
    TApplication application(dialogs);
    application.Title = QStringLiteral("Programa de Orvandel");
    // The title names the program to the desktop (task bar grouping); window
    // captions stay exactly as the program sets them.
    QApplication::setApplicationName(application.Title);
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(GlobeIcon());
    // Ties the window to the installed menu entry (empleados.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("empleados"));

    // The main window; its creation event prepares the scratch file.
    ExitOnFirstPaint exitOnFirstPaint;
    TForm1 form1(application);
    if (std::getenv("EMPLEADOS_EXIT_AFTER_FIRST_PAINT")) form1.installEventFilter(&exitOnFirstPaint);
    // The splash, shown at once and on top; the main window keeps it so the
    // file menu can close it.
    auto* form2 = new TForm2(&form1);
    form1.Form2 = form2;
    form2->show();
    // The main window, centred on the screen, lies under the splash.
    form1.show();
    form2->raise();
    return QApplication::exec();
}

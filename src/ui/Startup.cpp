#include "ui/Startup.h"
#include <QApplication>
#include "platform/Application.h"
#include "platform/QtDialogs.h"
#include "platform/SpanishTranslations.h"
#include "platform/Fonts.h"
#include "ui/Pictures.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int RunWindowProgram(int argc, char* argv[], const std::function<void(TForm1&)>& beforeShow) {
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
    TForm1 form1(application);
    if (beforeShow) beforeShow(form1);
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

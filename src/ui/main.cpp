#include <QApplication>
#include "platform/Application.h"
#include "platform/QtDialogs.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    InstallFontSubstitutes();
    QtDialogs dialogs;
    TApplication application(dialogs);
    application.Title = QStringLiteral("Programa de Orvandel");
    // Window captions stay exactly as the program sets them.
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/globe.png")));

    // The main window; its creation event prepares the scratch file.
    TForm1 form1(application);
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

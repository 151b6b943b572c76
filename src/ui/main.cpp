#include <QApplication>
#include "platform/Application.h"
#include "platform/QtDialogs.h"
#include "ui/Fonts.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    InstallFontSubstitutes();
    QtDialogs dialogs;
    TApplication application(dialogs);
    application.Title = QStringLiteral("Programa de Orvandel");
    QApplication::setApplicationDisplayName(QString());
    TForm1 form1(application);
    form1.show();
    return QApplication::exec();
}

#include "platform/SpanishTranslations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallSpanishTranslations() {
    // Dates and sizes in the file dialogs, and the order of the dialogs'
    // buttons, follow the default locale as well as the catalogue.
    const QLocale spanish(QLocale::Spanish, QLocale::Uruguay);
    QLocale::setDefault(spanish);
    // Owned by the application: it translates for as long as the program runs.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase: the widgets, dialogs and print dialog; the meta catalogue "qt"
    // would load every other module's as well, for nothing.
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

/*
 * Gives the program its font at a chosen pixel height, after making sure, once, that Qt knows
 * which families stand in for it.
 */
#include "platform/Fonts.h"
#include <QStringList>

void InstallFontSubstitutes() {
    // The static's initializer runs only on the first call.
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)installed;
}

QFont MsSansSerif(int pixelHeight, bool bold) {
    InstallFontSubstitutes();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

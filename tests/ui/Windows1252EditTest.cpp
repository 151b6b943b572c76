// The panel's edits keep only what Windows-1252 can hold, at once.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <memory>
#include <gtest/gtest.h>
#include "platform/Windows1252Edit.h"

namespace {

// Each QChar goes as its own key press with key code 0, so the edit has only the event's text to
// go by. sendEvent delivers synchronously, so the edit has handled every press by the time this
// returns.
void Type(QLineEdit& edit, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &press);
    }
}

TEST(Windows1252EditTest, TypedCharactersOutsideWindows1252AreDroppedAtOnce) {
    Windows1252Edit edit;
    struct Case {
        QString typed, shown;
    };
    const Case cases[] = {
        {QStringLiteral("Peña"), QStringLiteral("Peña")},
        {QStringLiteral("5 €"), QStringLiteral("5 €")},  // € is 0x80 in Windows-1252
        {QStringLiteral("aΩb"), QStringLiteral("ab")},   // Greek is not
        {QStringLiteral("José 日本"), QStringLiteral("José ")},
    };
    for (const Case& c : cases) {
        // One edit serves all the cases, so without this the previous case's text would still be
        // there and shift the expected cursor.
        edit.clear();
        Type(edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
        // The cursor must count kept characters only: after "aΩb" it stands at 2, not 3.
        EXPECT_EQ(edit.cursorPosition(), c.shown.size());
    }
}

TEST(Windows1252EditTest, PastedTextLosesTheOthersAndTheCursorFollowsThePaste) {
    Windows1252Edit edit;
    edit.setText(QStringLiteral("AZ"));
    // Between A and Z, so the check also covers the text on both sides of the paste.
    edit.setCursorPosition(1);
    // The emoji is a surrogate pair, two QChars that must both go.
    QApplication::clipboard()->setText(QStringLiteral("ñΩ€😀x"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("Añ€xZ"));
    // Start 1 plus the three kept characters ñ, € and x.
    EXPECT_EQ(edit.cursorPosition(), 4);
}

}  // namespace

// The edits' context menu is the toolkit's, in Spanish as every dialog.
TEST(Windows1252EditMenu, SpeaksSpanish) {
    Windows1252Edit edit;
    // The caller owns this menu. Declared after the edit, it is destroyed first.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);  // without its keys
    // Order and wording must match exactly, including the ampersands that mark the mnemonics.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Deshacer"), QStringLiteral("&Rehacer"), QStringLiteral("Cor&tar"),
                                  QStringLiteral("&Copiar"), QStringLiteral("&Pegar"), QStringLiteral("Borrar"),
                                  QStringLiteral("Seleccionar todo")}));
}

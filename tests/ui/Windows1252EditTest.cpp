// The panel's edits keep only what Windows-1252 can hold, at once.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include "platform/Windows1252Edit.h"

namespace {

void Type(QLineEdit& edit, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&edit, &press);
    }
}

TEST(Windows1252EditTest, TypedCharactersOutsideWindows1252AreDroppedAtOnce) {
    Windows1252Edit edit;
    struct Case { QString typed, shown; };
    const Case cases[] = {
        {QStringLiteral("Peña"), QStringLiteral("Peña")},
        {QStringLiteral("5 €"), QStringLiteral("5 €")},          // € is 0x80 in Windows-1252
        {QStringLiteral("aΩb"), QStringLiteral("ab")},           // Greek is not
        {QStringLiteral("José 日本"), QStringLiteral("José ")},
    };
    for (const Case& c : cases) {
        edit.clear();
        Type(edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(edit.cursorPosition(), c.shown.size());
    }
}

TEST(Windows1252EditTest, PastedTextLosesTheOthersAndTheCursorFollowsThePaste) {
    Windows1252Edit edit;
    edit.setText(QStringLiteral("AZ"));
    edit.setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("ñΩ€😀x"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("Añ€xZ"));
    EXPECT_EQ(edit.cursorPosition(), 4);
}

}  // namespace

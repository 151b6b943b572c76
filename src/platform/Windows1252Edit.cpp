/*
 * Filters the text after each change; setText emits textChanged again, and that nested call ends
 * at the equality test.
 */
#include "platform/Windows1252Edit.h"
#include "data/Windows1252Text.h"

Windows1252Edit::Windows1252Edit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString kept = KeepWindows1252(text);
        if (kept == text) return;
        // Steps back by the characters dropped before the cursor: at 5 with two dropped, it
        // becomes 3.
        const int cursor = cursorPosition() -
                           (text.left(cursorPosition()).size() - KeepWindows1252(text.left(cursorPosition())).size());
        setText(kept);
        setCursorPosition(cursor);
    });
}

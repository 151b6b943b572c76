/*
 * Passes messages on to the Dialogs object and turns exceptions from event handlers into error
 * boxes.
 */
#include "platform/Application.h"
#include <exception>
#include "data/Errors.h"

TApplication::TApplication(Dialogs& dialogs) : dialogs_(dialogs) {}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    return dialogs_.MessageBox(text, caption, flags);
}

void TApplication::ShowMessage(const QString& text) { dialogs_.ShowMessage(text, Title); }

void TApplication::ShowException(const QString& message) {
    MessageBox(message + QStringLiteral("."), Title, MB_ICONERROR);
}

void TApplication::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The text of what() is read as UTF-8.
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

std::function<void()> TApplication::Guarded(std::function<void()> handler) {
    // The wrapper owns the handler but only points to this object, which must outlive every
    // connection using it.
    return [this, handler = std::move(handler)] { Guard(handler); };
}

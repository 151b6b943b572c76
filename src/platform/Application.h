#pragma once
#include <QString>
#include <functional>
#include <memory>
#include "platform/Dialogs.h"

// The application object: its title, its message box, the plain notice and
// the handler of uncaught exceptions. Every event handler of the program is
// run through Guard(), so no exception ever crosses Qt's event loop.
class TApplication {
public:
    explicit TApplication(Dialogs& dialogs);

    QString Title;  // task bar, caption of the notices and of the error box

    Dialogs& dialogs() { return dialogs_; }

    // A Windows message box owned by the application.
    int MessageBox(const QString& text, const QString& caption, unsigned flags);
    // The class library's plain notice: the title as caption, no icon, "OK".
    void ShowMessage(const QString& text);
    // The error box: the message followed by ".", the error icon.
    void ShowException(const QString& message);

    // Runs `handler`; any exception it throws ends it and is shown in the error box.
    void Guard(const std::function<void()>& handler);
    // Wraps a handler for connecting to a Qt signal.
    std::function<void()> Guarded(std::function<void()> handler);

private:
    Dialogs& dialogs_;
};

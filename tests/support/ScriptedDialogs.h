#pragma once
#include <QIcon>
#include <QPoint>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "platform/Dialogs.h"

// A Dialogs implementation for tests: records every call and answers from
// queues the test fills. A call with nothing queued fails the test (and
// answers as a cancel), so no test ever blocks on a dialog.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        MessageBox,
        ShowMessage,
        ConfirmAt,
        InputBox,
        SaveFile,
        OpenFile,
        ChooseFont,
        SetUpPrinter,
        Progress,
        About,
        PayTotals,
        MonthToClose,
        KeptMonths,
        NewFolder,
        OpenWithDesktop
    };
    struct Call {
        Kind kind;
        QString text;     // message, prompt, or the about box's application text
        QString caption;  // caption, or the about box's credit line
        unsigned flags = 0;
        QPoint position;                       // ConfirmAt only
        int maxLength = 0;                     // InputBox only
        FileDialogSettings fileSettings;       // SaveFile / OpenFile
        FontChoice font;                       // ChooseFont: the choice the dialog opened on
        QIcon icon;                            // About only
        QWidget* owner = nullptr;              // About only
        int total = 0;                         // Progress: the number of steps; text is the first label
        QString cancelText;                    // Progress only
        PayTotalsView payTotals;               // PayTotals only
        std::vector<KeptMonthRow> keptMonths;  // KeptMonths only
    };

    std::vector<Call> calls;

    // Answers, consumed in order.
    std::deque<int> messageBoxAnswers;  // IDYES, IDNO, IDOK, IDCANCEL
    std::deque<ModalResult> confirmAnswers;
    std::deque<std::optional<QString>> inputAnswers;    // nullopt: Cancel
    std::deque<std::optional<QString>> fileAnswers;     // Save and Open share it
    std::deque<std::optional<FontChoice>> fontAnswers;  // nullopt: Cancel
    // Print dialog: nullopt cancels; a path confirms and makes the printer
    // write a PDF file there.
    std::deque<std::optional<QString>> printAnswers;
    std::deque<std::optional<MonthToClose>> monthAnswers;  // nullopt: Cancel
    std::deque<std::optional<QString>> folderAnswers;      // NewFolder; nullopt: Cancel

    // The buttons pressed in the payroll's windows, in order, while they are
    // up; each window takes every press queued, then closes.
    enum class Press { Print, Save, OpenListing, OpenFolder };
    struct ButtonPress {
        Press button;
        int row = 0;  // the kept month chosen
    };
    std::deque<ButtonPress> presses;
    // What OpenWithDesktop answers (its call records the path as text).
    bool desktopOpens = true;

    // Progress windows: every step reported, in order, with its label.
    struct ProgressStep {
        int done;
        QString label;
        bool operator==(const ProgressStep&) const = default;
    };
    std::vector<ProgressStep> progressSteps;
    // The user presses the progress window's cancel button once the work
    // reports this many steps done; never when empty.
    std::optional<int> cancelProgressAt;
    // Progress windows still standing.
    int openProgressWindows = 0;

    // Runs during a MessageBox/ShowMessage call, before it returns (for
    // example to check what the window shows while the box is up).
    std::function<void(const Call&)> onCall;

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    ModalResult ConfirmAt(const QString& text, int x, int y) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, int maxLength) override;
    std::optional<QString> SaveFile(const FileDialogSettings& settings) override;
    std::optional<QString> OpenFile(const FileDialogSettings& settings) override;
    bool ChooseFont(FontChoice& choice) override;
    bool SetUpPrinter(QPrinter& printer) override;
    std::unique_ptr<ProgressWindow> BeginProgress(const QString& caption, const QString& label,
                                                  const QString& cancelText, int total) override;
    void About(QWidget* owner, const QString& appText, const QString& credit, const QIcon& icon) override;
    void ShowPayTotals(const PayTotalsView& view, const std::function<void()>& print,
                       const std::function<void()>& save) override;
    std::optional<MonthToClose> ChooseMonthToClose(const QString& proposed) override;
    void ShowKeptMonths(const std::vector<KeptMonthRow>& rows, const std::function<void(int)>& openListing,
                        const std::function<void(int)>& openFolder) override;
    std::optional<QString> NewFolder(const QString& caption, const QString& initialDir) override;
    bool OpenWithDesktop(const QString& path) override;

    // Forgets every call recorded and every answer still queued, as for a
    // program started afresh.
    void Forget();

    // Helpers for assertions.
    std::vector<Call> CallsOf(Kind kind) const;
    // The texts of all message boxes and notices, in order.
    std::vector<QString> Messages() const;
    bool AllAnswersUsed() const;

private:
    // Save and Open record the same way and share one queue of answers.
    std::optional<QString> FileDialog(Kind kind, const FileDialogSettings& settings);
};

std::string ToString(ScriptedDialogs::Kind kind);

/*
 * Stands in for the user in tests: a dialog call is logged in `calls`, then answered at once from
 * what the test queued beforehand. Most dialogs that need a choice take the front of their queue
 * through Take, which fails the test when the queue is empty and lets the caller fall back to a
 * cancel. The payroll windows instead work through the shared `presses` queue, running the
 * program's callbacks as they go. Progress windows write their steps back into the same object.
 * Only MessageBox, ShowMessage and ConfirmAt run `onCall`.
 */
#include "support/ScriptedDialogs.h"
#include <gtest/gtest.h>
#include <QPrinter>

namespace {
// Removes and returns the oldest answer. The failure it adds is not fatal, so the caller still has
// to return something. Where T is itself an optional, the result has two levels: an empty outer
// one means nothing was queued, an empty inner one means the test queued a cancel.
template <typename T>
std::optional<T> Take(std::deque<T>& queue, const char* what) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << what << " (no answer queued)";
        return std::nullopt;
    }
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}
}  // namespace

std::string ToString(ScriptedDialogs::Kind kind) {
    switch (kind) {
        case ScriptedDialogs::Kind::MessageBox: return "MessageBox";
        case ScriptedDialogs::Kind::ShowMessage: return "ShowMessage";
        case ScriptedDialogs::Kind::ConfirmAt: return "ConfirmAt";
        case ScriptedDialogs::Kind::InputBox: return "InputBox";
        case ScriptedDialogs::Kind::SaveFile: return "SaveFile";
        case ScriptedDialogs::Kind::OpenFile: return "OpenFile";
        case ScriptedDialogs::Kind::ChooseFont: return "ChooseFont";
        case ScriptedDialogs::Kind::SetUpPrinter: return "SetUpPrinter";
        case ScriptedDialogs::Kind::Progress: return "Progress";
        case ScriptedDialogs::Kind::About: return "About";
        case ScriptedDialogs::Kind::PayTotals: return "PayTotals";
        case ScriptedDialogs::Kind::MonthToClose: return "MonthToClose";
        case ScriptedDialogs::Kind::KeptMonths: return "KeptMonths";
        case ScriptedDialogs::Kind::NewFolder: return "NewFolder";
        case ScriptedDialogs::Kind::OpenWithDesktop: return "OpenWithDesktop";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind has no name here.
    return "?";
}

int ScriptedDialogs::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    Call call{Kind::MessageBox, text, caption, flags};
    calls.push_back(call);
    // The hook gets the local copy, which stays valid if the hook opens another dialog and `calls`
    // reallocates. It runs before the answer is taken, so it may still queue that answer.
    if (onCall) onCall(call);
    // The error box has only an OK button: it needs no queued answer.
    if ((flags & 0xF) == MB_OK) return IDOK;
    auto answer = Take(messageBoxAnswers, ("MessageBox: " + text.toStdString()).c_str());
    // The low four bits of the flags choose the buttons, the higher ones are ignored here: 0x14 &
    // 0xF gives 4. With nothing queued, a yes/no box answers No and the others Cancel.
    return answer.value_or((flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL);
}

void ScriptedDialogs::ShowMessage(const QString& text, const QString& caption) {
    Call call{Kind::ShowMessage, text, caption};
    calls.push_back(call);
    if (onCall) onCall(call);
}

ModalResult ScriptedDialogs::ConfirmAt(const QString& text, int x, int y) {
    Call call{Kind::ConfirmAt, text, QStringLiteral("Confirm")};
    call.position = QPoint(x, y);
    calls.push_back(call);
    if (onCall) onCall(call);
    return Take(confirmAnswers, "ConfirmAt").value_or(ModalResult::No);
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& caption, const QString& prompt, int maxLength) {
    Call call{Kind::InputBox, prompt, caption};
    call.maxLength = maxLength;
    calls.push_back(call);
    auto answer = Take(inputAnswers, "InputBox");
    // Joins the two levels of optional: a missing answer and a queued cancel both reach the
    // program as nullopt. The answer is not cut to maxLength, which is only recorded.
    return answer ? *answer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::FileDialog(Kind kind, const FileDialogSettings& settings) {
    Call call{kind};
    call.fileSettings = settings;
    calls.push_back(call);
    // The kind's name goes into the failure text, since the shared queue alone would not tell
    // whether a save or an open lacked its answer.
    auto answer = Take(fileAnswers, ToString(kind).c_str());
    return answer ? *answer : std::nullopt;
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogSettings& settings) {
    return FileDialog(Kind::SaveFile, settings);
}

std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogSettings& settings) {
    return FileDialog(Kind::OpenFile, settings);
}

bool ScriptedDialogs::ChooseFont(FontChoice& choice) {
    Call call{Kind::ChooseFont};
    call.font = choice;
    calls.push_back(call);
    auto answer = Take(fontAnswers, "ChooseFont");
    // Tests the outer optional before looking into the inner one. On either kind of cancel
    // `choice` keeps the value it came in with.
    if (!answer || !*answer) return false;
    choice = **answer;
    return true;
}

bool ScriptedDialogs::SetUpPrinter(QPrinter& printer) {
    calls.push_back(Call{Kind::SetUpPrinter});
    auto answer = Take(printAnswers, "SetUpPrinter");
    if (!answer || !*answer) return false;
    // Set explicitly so that the output is a PDF whatever suffix the queued path has.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(**answer);
    return true;
}

namespace {
// Records the steps into its dialogs and cancels where they say.
class ScriptedProgressWindow : public ProgressWindow {
public:
    // Keeps a reference to the dialogs and counts itself there until destroyed, so the dialogs
    // must outlive the window.
    explicit ScriptedProgressWindow(ScriptedDialogs& dialogs) : dialogs_(dialogs) { ++dialogs_.openProgressWindows; }
    ~ScriptedProgressWindow() override { --dialogs_.openProgressWindows; }
    void SetProgress(int done, const QString& label) override {
        dialogs_.progressSteps.push_back({done, label});
        // Compares with >= because the work may skip numbers: with cancelProgressAt at 3 and
        // reports of 2 and then 5, the cancel comes at 5. Once set, the flag stays set for this
        // window.
        if (dialogs_.cancelProgressAt && done >= *dialogs_.cancelProgressAt) cancelled_ = true;
    }
    bool Cancelled() const override { return cancelled_; }

private:
    ScriptedDialogs& dialogs_;
    bool cancelled_ = false;
};
}  // namespace

std::unique_ptr<ProgressWindow> ScriptedDialogs::BeginProgress(const QString& caption, const QString& label,
                                                               const QString& cancelText, int total) {
    Call call{Kind::Progress, label, caption};
    call.total = total;
    call.cancelText = cancelText;
    calls.push_back(call);
    return std::make_unique<ScriptedProgressWindow>(*this);
}

// Leaves `openProgressWindows` alone, since windows still standing will each subtract one when
// destroyed. `onCall` and `desktopOpens` also keep their values.
void ScriptedDialogs::Forget() {
    calls.clear();
    messageBoxAnswers.clear();
    confirmAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
    fontAnswers.clear();
    printAnswers.clear();
    monthAnswers.clear();
    folderAnswers.clear();
    presses.clear();
    progressSteps.clear();
    cancelProgressAt.reset();
}

void ScriptedDialogs::About(QWidget* owner, const QString& appText, const QString& credit, const QIcon& icon) {
    Call call{Kind::About, appText, credit};
    call.icon = icon;
    call.owner = owner;
    calls.push_back(call);
}

std::vector<ScriptedDialogs::Call> ScriptedDialogs::CallsOf(Kind kind) const {
    std::vector<Call> result;
    for (const auto& call : calls)
        if (call.kind == kind) result.push_back(call);
    return result;
}

std::vector<QString> ScriptedDialogs::Messages() const {
    std::vector<QString> result;
    for (const auto& call : calls)
        if (call.kind == Kind::MessageBox || call.kind == Kind::ShowMessage) result.push_back(call.text);
    return result;
}

// Lets a test check that each dialog it scripted really came up; `cancelProgressAt` is not a queue
// and does not count.
bool ScriptedDialogs::AllAnswersUsed() const {
    return messageBoxAnswers.empty() && confirmAnswers.empty() && inputAnswers.empty() && fileAnswers.empty() &&
           fontAnswers.empty() && printAnswers.empty() && monthAnswers.empty() && folderAnswers.empty() &&
           presses.empty();
}

void ScriptedDialogs::ShowPayTotals(const PayTotalsView& view, const std::function<void()>& print,
                                    const std::function<void()>& save) {
    Call call{Kind::PayTotals, view.source};
    call.payTotals = view;
    calls.push_back(call);
    while (!presses.empty()) {
        // Copied and removed before its callback runs, so a callback that opens another window
        // taking presses continues with the next one. The loop looks at the queue afresh each
        // time, so presses added by a callback are handled too.
        const ButtonPress press = presses.front();
        presses.pop_front();
        if (press.button == Press::Print) {
            print();
        } else if (press.button == Press::Save) {
            save();
        } else {
            ADD_FAILURE() << "the totals' window has no such button";
        }
    }
}

std::optional<MonthToClose> ScriptedDialogs::ChooseMonthToClose(const QString& proposed) {
    calls.push_back(Call{Kind::MonthToClose, proposed});
    auto answer = Take(monthAnswers, "ChooseMonthToClose");
    return answer ? *answer : std::nullopt;
}

void ScriptedDialogs::ShowKeptMonths(const std::vector<KeptMonthRow>& rows, const std::function<void(int)>& openListing,
                                     const std::function<void(int)>& openFolder) {
    Call call{Kind::KeptMonths};
    call.keptMonths = rows;
    calls.push_back(call);
    // Presses {OpenFolder, 1} and {OpenListing, 0} call openFolder(1), then openListing(0), and
    // the window closes. A button of the other payroll window fails the test, but is used up and
    // the loop goes on.
    while (!presses.empty()) {
        const ButtonPress press = presses.front();
        presses.pop_front();
        if (press.button == Press::OpenListing) {
            openListing(press.row);
        } else if (press.button == Press::OpenFolder) {
            openFolder(press.row);
        } else {
            ADD_FAILURE() << "the kept months' window has no such button";
        }
    }
}

std::optional<QString> ScriptedDialogs::NewFolder(const QString& caption, const QString& initialDir) {
    calls.push_back(Call{Kind::NewFolder, initialDir, caption});
    auto answer = Take(folderAnswers, "NewFolder");
    return answer ? *answer : std::nullopt;
}

bool ScriptedDialogs::OpenWithDesktop(const QString& path) {
    calls.push_back(Call{Kind::OpenWithDesktop, path});
    // A standing answer rather than a queued one, so any number of calls gets the same result and
    // none fails the test.
    return desktopOpens;
}

#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

// Windows message box flags and answers, as the program uses them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The class library's message dialog answers.
enum class ModalResult { Yes, No, Closed };

struct FileDialogSettings {
    QString DefaultExt;  // "orv", added to a name typed without one
    QString Filter;      // "Description|*.pattern"
    QString InitialDir;
    bool OverwritePrompt = false;
    bool FileMustExist = false;
};

struct FontChoice {
    QFont Font;  // face, point size, bold, italic, underline, strikeout
    QColor Color;
};

// The window of a long piece of work: how much of it is done, and a button
// that asks it to stop. It stands only while its owner keeps it.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // `done` of the total, with its label; lets the windows repaint and the
    // user press the cancel button.
    virtual void SetProgress(int done, const QString& label) = 0;
    // Whether the user asked to stop.
    virtual bool Cancelled() const = 0;
};

// "Resumen de sueldos" as its window shows it: a caption and an amount per
// row, then what the totals leave out.
struct PayTotalsView {
    QString source;  // the data file's name, in the window's title
    std::vector<std::pair<QString, QString>> rows;
    QStringList notes;
};

// What "Cerrar el mes..." asks: the month ("AAAA-MM") and whether the next
// month starts (hours and advances back to zero).
struct MonthToClose {
    QString month;
    bool startNextMonth = true;
};

// A kept month as "Meses cerrados..." lists it.
struct KeptMonthRow {
    QString month;      // "2026-11"
    QString employees;  // the count, or "?" when its copy cannot be read
    QString liquido;    // the total net pay
    QString integrity;  // "íntegro", or what is missing or altered
};

// The one seam every modal interaction goes through. The program uses the
// Qt implementation; tests install a scripted one that records every call.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Application-owned message box; returns IDOK, IDYES, IDNO, IDCANCEL.
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
    // Plain notice: caption, no icon, one "OK" button.
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;
    // Confirmation dialog (question icon, caption "Confirm", "&Yes" default,
    // "&No") with its top-left corner at screen position x, y.
    virtual ModalResult ConfirmAt(const QString& text, int x, int y) = 0;
    // Input box with "OK" and "Cancel"; nullopt on Cancel.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt, int maxLength) = 0;
    // File dialogs: the chosen full path, or nullopt on Cancel.
    virtual std::optional<QString> SaveFile(const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> OpenFile(const FileDialogSettings& settings) = 0;
    // Font dialog opened on `choice`; on confirm writes the new choice back.
    virtual bool ChooseFont(FontChoice& choice) = 0;
    // Print dialog on `printer`; on confirm the printer holds the chosen settings.
    virtual bool SetUpPrinter(QPrinter& printer) = 0;
    // A modal progress window for `total` steps; it appears only once the
    // work runs longer than about a second, so short work shows nothing.
    virtual std::unique_ptr<ProgressWindow> BeginProgress(const QString& caption, const QString& label,
                                                          const QString& cancelText, int total) = 0;
    // Modal about box with the application text, a credit line and the icon.
    virtual void About(QWidget* owner, const QString& appText, const QString& credit, const QIcon& icon) = 0;

    // The payroll's windows ("Nómina"). Their buttons run the actions given,
    // with the window still up (an action may open dialogs of its own).
    //
    // "Resumen de sueldos": "Imprimir", "Guardar..." and "Cerrar".
    virtual void ShowPayTotals(const PayTotalsView& view, const std::function<void()>& print,
                               const std::function<void()>& save) = 0;
    // "Cerrar el mes": the month, proposed as `proposed`, and the box
    // "Poner en cero horas y adelantos para el mes siguiente"; nullopt on Cancel.
    virtual std::optional<MonthToClose> ChooseMonthToClose(const QString& proposed) = 0;
    // "Meses cerrados": the kept months, with "Abrir planilla" and "Abrir
    // carpeta" for the row chosen (its index in `rows`).
    virtual void ShowKeptMonths(const std::vector<KeptMonthRow>& rows, const std::function<void(int)>& openListing,
                                const std::function<void(int)>& openFolder) = 0;
    // A folder that does not exist yet, named in `initialDir` or elsewhere;
    // nullopt on Cancel.
    virtual std::optional<QString> NewFolder(const QString& caption, const QString& initialDir) = 0;
    // Hands a file or folder to the desktop's viewer; false if none took it.
    virtual bool OpenWithDesktop(const QString& path) = 0;
};

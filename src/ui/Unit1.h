#pragma once
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include "data/PanelTexts.h"
#include "data/ProgramState.h"
#include "data/RecordJournal.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class EmployeeListWindow;
class TForm2;
class TPrinter;
class TSpeedButton;

// The main window. It owns every control, the program's shared state and
// declares every handler; the handlers are defined in the folder of their
// subsystem (ui/ for the window and the file menu, commands/ for the modes,
// the record commands and the print commands).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(TApplication& application, QWidget* parent = nullptr);
    ~TForm1() override;

    // Handlers, in declaration order.
    void Salir1Click();
    void SpeedButton3Click();
    void Button1Click();
    void Nuevo1Click();
    bool FormClose();  // true: the close goes ahead
    void SpeedButton4Click();
    void Abrir1Click();
    void Button3Click();
    void Button2Click();
    void SpeedButton5Click();
    void Button4Click();
    void SpeedButton6Click();
    void FormCreate();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Image1DblClick();
    void Acercade1Click();
    void Button9Click();

    // The field panel, row by row: Edit1..Edit12 and Label1..Label12.
    std::array<QLineEdit*, PanelRowCount> PanelEdits() const;
    std::array<QLabel*, PanelRowCount> PanelLabels() const;
    // The rows' captions, from the table of panel rows.
    static const std::array<QString, PanelRowCount>& FieldCaptions();
    PanelTexts ReadPanelTexts() const;
    void WritePanelTexts(const PanelTexts& texts);
    // Writes `Empleado` into the panel's edits (numbers in the panel's format).
    void ShowEmpleado();
    // Shows Label1..Label12 with their field captions.
    void ShowFieldCaptions();
    // Shows `Empleado` on the whole panel: every row and its caption shown,
    // the record's texts in them; read-only or editable if `readOnly` says.
    void ShowEmpleadoOnPanel(std::optional<bool> readOnly = std::nullopt);
    std::array<TSpeedButton*, 6> ModeButtons() const;

    // What the window is doing, named for the commands, so that they need
    // not know which control tells it.
    enum class Mode { None, Ingreso, Listado, Buscar, Borrado, Modificar, Impresion };
    // The mode whose button is down (the buttons allow at most one).
    Mode DownMode() const;
    // Rows 2 to 12 are up: a found record is on the panel (in Modificar, the
    // second step: saving it back).
    bool RecordRowsShown() const;
    // Listado's numbers: the record shown (beside the heading) and the total.
    void ShowRecordNumber(std::int32_t number);
    void ShowRecordTotal(std::int32_t total);
    // The controls by what they are for. Tests that need a control no role
    // names find it by its object name (its old name: "SpeedButton3", "Label15").
    QLineEdit* TypedName() const { return Edit1; }  // the name typed (row 1 of the panel)
    QPushButton* CommitButton() const { return Button1; }
    QPushButton* BackToNameButton() const { return Button4; }
    QLabel* Heading() const { return Label13; }            // "EMPLEADO", "EMPLEADO N º"
    QLabel* TotalCaption() const { return Label14; }       // "TOTAL  REGISTROS :"
    QLabel* TotalShown() const { return Label15; }         // Listado's total of records
    QLabel* RecordNumberShown() const { return Label16; }  // Listado's record number
    // Listado's "<" and ">", then "<<" and ">>".
    std::array<QPushButton*, 2> StepButtons() const { return {Button2, Button3}; }
    std::array<QPushButton*, 2> EndButtons() const { return {Button5, Button6}; }
    // Impresión's "Fuentes ...", "Imprimir Empleado", "Imprimir todos los Empleados".
    std::array<QPushButton*, 3> PrintButtons() const { return {Button7, Button8, Button9}; }
    // The scan by name of the data file, already reopened: `onMatch` runs for
    // each record whose name is `name`; without any, the notice
    // `notFoundNotice`. Returns whether one was found.
    bool FindByNameOrSayNotFound(const QString& name, const QString& notFoundNotice,
                                 const std::function<void(std::int64_t)>& onMatch);

    // The "Nómina" menu (ui/PayrollMenu.cpp): enabled once a data file is
    // bound. "Lista de empleados..." opens the list window, or brings it up.
    QMenu* PayrollMenu() const { return Nomina1; }
    void EnablePayrollMenu();
    void ShowEmployeeList();
    EmployeeListWindow* EmployeeList() const;  // while it is open
    // The month's payroll (commands/PayrollCommands.cpp): "Resumen de
    // sueldos...", "Recibos en PDF...", "Cerrar el mes...", "Meses cerrados...".
    void ResumenDeSueldos1Click();
    void RecibosEnPdf1Click();
    void CerrarElMes1Click();
    void MesesCerrados1Click();

    // Sets a label's caption and fits its width to it, as auto-sized labels do.
    static void SetCaption(QLabel* label, const QString& caption);

    // The printer object of the run: font and printer settings. PrintDialog1,
    // the print dialog, is reached through the Dialogs seam.
    std::unique_ptr<TPrinter> Printer;

    // The program's shared state.
    ProgramState State;
    TApplication& Application;
    TForm2* Form2 = nullptr;  // the splash, while the program has one

signals:
    // Another data file was bound, or the window's own command changed it.
    void DataFileChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Controls, in declaration order. Their names are the old program's; the
    // commands outside this class reach them through the roles above, tests
    // through the roles or by object name.
    QMenuBar* MainMenu1 = nullptr;         // the menu bar: "&Archivo", "Acerca de..."
    QMenu* Archivo1 = nullptr;             // "&Archivo"
    QAction* Nuevo1 = nullptr;             // "&Nuevo": create a data file
    QAction* Abrir1 = nullptr;             // "&Abrir": choose a data file
    QAction* N1 = nullptr;                 // the separator above "&Salir"
    QAction* Salir1 = nullptr;             // "&Salir": the confirmed exit
    TSpeedButton* SpeedButton3 = nullptr;  // mode "Ingreso": add employees
    TSpeedButton* SpeedButton4 = nullptr;  // mode "Listado": browse the file
    QFrame* Bevel1 = nullptr;              // the line under the menu bar
    TSpeedButton* SpeedButton5 = nullptr;  // mode "Buscar": find by name
    TSpeedButton* SpeedButton6 = nullptr;  // mode "Borrado": delete by name
    TSpeedButton* SpeedButton7 = nullptr;  // mode "Modificar": find, edit, save back
    TSpeedButton* SpeedButton8 = nullptr;  // mode "Impresión": the print buttons
    QLineEdit* Edit1 = nullptr;            // row 1 of the panel: Nombre (and the name to look for)
    QLabel* Label1 = nullptr;              // caption of row 1
    QPushButton* Button1 = nullptr;        // the commit button of the mode that is down
    QLineEdit* Edit2 = nullptr;            // rows 2 to 12 of the panel, in row order
    QLineEdit* Edit4 = nullptr;            //   (the table of rows: data/PanelRows.h)
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLabel* Label2 = nullptr;  // captions of rows 2 to 12
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;                   // the heading over the panel: "EMPLEADO", "EMPLEADO N º"
    QLineEdit* Edit3 = nullptr;                  // row 3 of the panel (declared here, as in the old window)
    QPushButton* Button2 = nullptr;              // "<": the record before
    QPushButton* Button3 = nullptr;              // ">": the record after
    FileDialogSettings SaveDialog1;              // settings of the "&Nuevo" dialog
    FileDialogSettings OpenDialog1;              // settings of the "&Abrir" dialog
    QLabel* Label14 = nullptr;                   // "TOTAL  REGISTROS :"
    QLabel* Label15 = nullptr;                   // the number of records, after Label14
    QLabel* Label16 = nullptr;                   // the number of the record shown, after Label13
    QPushButton* Button4 = nullptr;              // back to the name step: "Nueva Búsqueda", "Nueva Modificación"
    QPushButton* Button5 = nullptr;              // "<<": the first record
    QPushButton* Button6 = nullptr;              // ">>": the last record
    QPushButton* Button7 = nullptr;              // "Fuentes ...": the printing font
    QPushButton* Button8 = nullptr;              // "Imprimir Empleado"
    QPushButton* Button9 = nullptr;              // "Imprimir todos los Empleados"
    QLabel* Image1 = nullptr;                    // the globe: double click for the about box
    QFrame* Bevel2 = nullptr;                    // the band of the mode buttons
    QFrame* Bevel3 = nullptr;                    // the band under it
    QAction* Acercade1 = nullptr;                // "Acerca de...": the about box
    QMenu* Nomina1 = nullptr;                    // "Nómina", right of "Acerca de..."
    QAction* ListaEmpleados1 = nullptr;          // "Lista de empleados..." (Ctrl+L)
    QAction* ResumenDeSueldos1 = nullptr;        // "Resumen de sueldos...": the totals
    QAction* RecibosEnPdf1 = nullptr;            // "Recibos en PDF...": a slip per employee
    QAction* CerrarElMes1 = nullptr;             // "Cerrar el mes...": the month kept, the next started
    QAction* MesesCerrados1 = nullptr;           // "Meses cerrados...": the kept months
    QPointer<EmployeeListWindow> employeeList_;  // built when first opened, gone when closed

    void CreateControls();
    void CreatePayrollMenu();
    // Accessible names, and keys for what only the mouse reached.
    void CreateKeyboardAccess();
    void ConnectHandlers();
    void CloseScratchFile();
    // Leaves the bound data file closed, whatever state the last command
    // left it in: reopened and closed `times` times.
    void CloseBoundDataFile(int times);
    void CloseDataFileAtExit();

    // This run created the scratch file and has not erased it yet: only then
    // may the exit erase it (it never touches another instance's file).
    bool scratchToErase_ = false;
    JournalNoticeSink previousNoticeSink_;
    // A confirmed exit failed at a file step: the next confirmed exit runs
    // the steps still to do, shows any failure, and ends the program.
    bool exitFailed_ = false;
    bool centredOnce_ = false;
};

#pragma once
#include <QMainWindow>
#include <array>
#include <memory>
#include "data/PanelTexts.h"
#include "data/ProgramState.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TForm2;
class TPrinter;
class TSpeedButton;

// The main window. It owns every control, the program's shared state and
// declares every handler; the handlers are defined in the folder of their
// subsystem (ui/ for the window and the file menu, commands/ for the modes
// and record commands, print/ for the print commands).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(TApplication& application, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in declaration order.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Archivo1 = nullptr;
    QAction* Nuevo1 = nullptr;
    QAction* Abrir1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Salir1 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    QFrame* Bevel1 = nullptr;
    TSpeedButton* SpeedButton5 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr;
    TSpeedButton* SpeedButton7 = nullptr;
    TSpeedButton* SpeedButton8 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLabel* Label2 = nullptr;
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
    QLabel* Label13 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    FileDialogSettings SaveDialog1;
    FileDialogSettings OpenDialog1;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    FontChoice FontDialog1;          // the font dialog opens on this choice
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Bevel3 = nullptr;
    QAction* Acercade1 = nullptr;

    // Handlers, in declaration order.
    void Salir1Click();
    void SpeedButton3Click();
    void Button1Click();
    void Nuevo1Click();
    bool FormClose();          // true: the close goes ahead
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
    std::array<QLineEdit*, 12> PanelEdits() const;
    std::array<QLabel*, 12> PanelLabels() const;
    static const std::array<QString, 12>& FieldCaptions();
    PanelTexts ReadPanelTexts() const;
    void WritePanelTexts(const PanelTexts& texts);
    // Shows `Empleado` in the panel (numbers in the panel's format).
    void ShowEmpleado();
    // Shows Label1..Label12 with their field captions.
    void ShowFieldCaptions();
    std::array<TSpeedButton*, 6> ModeButtons() const;

    // Sets a label's caption and fits its width to it, as auto-sized labels do.
    static void SetCaption(QLabel* label, const QString& caption);

    // The printer object of the run: font and printer settings. PrintDialog1,
    // the print dialog, is reached through the Dialogs seam.
    std::unique_ptr<TPrinter> Printer;

    // The program's shared state.
    ProgramState State;
    TApplication& Application;
    TForm2* Form2 = nullptr;   // the splash, while the program has one

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    // Accessible names, and keys for what only the mouse reached.
    void CreateKeyboardAccess();
    void ConnectHandlers();
    void CloseScratchFile();
    void CloseDataFile();

    // This run created the scratch file and has not erased it yet: only then
    // may the exit erase it (it never touches another instance's file).
    bool ScratchToErase = false;
    // A confirmed exit failed at a file step: the next confirmed exit runs
    // the steps still to do, shows any failure, and ends the program.
    bool ExitFailed = false;
    bool CentredOnce = false;
};

// The "Nómina" menu, right of "Acerca de...": what goes beyond the old
// program's window, each item opening a window of its own (the list here,
// the month's payroll in commands/PayrollCommands.cpp). Disabled until a
// data file is bound; nothing behind it is built before it is used.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include "ui/EmployeeListWindow.h"
#include "ui/Unit1.h"

void TForm1::CreatePayrollMenu() {
    Nomina1 = MainMenu1->addMenu(QStringLiteral("Nómina"));
    Nomina1->setObjectName(QStringLiteral("Nomina1"));
    ListaEmpleados1 = Nomina1->addAction(QStringLiteral("Lista de empleados..."));
    ListaEmpleados1->setObjectName(QStringLiteral("ListaEmpleados1"));
    ListaEmpleados1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(ListaEmpleados1, &QAction::triggered, this, Application.Guarded([this] { ShowEmployeeList(); }));
    Nomina1->addSeparator();
    const auto item = [this](QAction*& action, const char* name, const QString& caption, void (TForm1::*handler)()) {
        action = Nomina1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, Application.Guarded([this, handler] { (this->*handler)(); }));
    };
    item(ResumenDeSueldos1, "ResumenDeSueldos1", QStringLiteral("Resumen de sueldos..."),
         &TForm1::ResumenDeSueldos1Click);
    item(RecibosEnPdf1, "RecibosEnPdf1", QStringLiteral("Recibos en PDF..."), &TForm1::RecibosEnPdf1Click);
    Nomina1->addSeparator();
    item(CerrarElMes1, "CerrarElMes1", QStringLiteral("Cerrar el mes..."), &TForm1::CerrarElMes1Click);
    item(MesesCerrados1, "MesesCerrados1", QStringLiteral("Meses cerrados..."), &TForm1::MesesCerrados1Click);
    Nomina1->setEnabled(false);
}

void TForm1::EnablePayrollMenu() { Nomina1->setEnabled(true); }

void TForm1::ShowEmployeeList() {
    if (!employeeList_) employeeList_ = new EmployeeListWindow(*this);
    employeeList_->Reload();
    employeeList_->show();
    employeeList_->raise();
    employeeList_->activateWindow();
    employeeList_->SearchBox()->setFocus();
}

EmployeeListWindow* TForm1::EmployeeList() const { return employeeList_.data(); }

// The "Nómina" menu, right of "Acerca de...": what goes beyond the old
// program's window, each item opening a window of its own. Disabled until a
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

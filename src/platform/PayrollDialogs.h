#pragma once
#include <QDialog>
#include <functional>
#include <vector>
#include "platform/Dialogs.h"

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

// The windows of the "Nómina" menu, built ready to run so that tests can
// look at them without running them (QtDialogs runs them).

// "Resumen de sueldos": the totals as a two-column table and what they leave
// out; "Imprimir" and "Guardar..." run their actions with the window up.
class PayTotalsDialog : public QDialog {
    Q_OBJECT
public:
    PayTotalsDialog(const PayTotalsView& view, std::function<void()> print, std::function<void()> save, QWidget* owner);
    QTableWidget* Table = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

// "Cerrar el mes": the month and the box that starts the next one.
class MonthToCloseDialog : public QDialog {
    Q_OBJECT
public:
    MonthToCloseDialog(const QString& proposed, QWidget* owner);
    MonthToClose Choice() const;
    QDateEdit* Month = nullptr;
    QCheckBox* StartNextMonth = nullptr;
};

// "Meses cerrados": a row per kept month; "Abrir planilla" and "Abrir
// carpeta" act on the row chosen, and are off while none is.
class KeptMonthsDialog : public QDialog {
    Q_OBJECT
public:
    KeptMonthsDialog(const std::vector<KeptMonthRow>& rows, std::function<void(int)> openListing,
                     std::function<void(int)> openFolder, QWidget* owner);
    QTableWidget* Table = nullptr;
    QPushButton* OpenListingButton = nullptr;
    QPushButton* OpenFolderButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

// The "Nómina" menu's windows on Qt, and the QtDialogs calls that run them.
#include "platform/PayrollDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "platform/QtDialogs.h"

namespace {

// Read at each call, so a dialog opened over another window is owned by that one. With no active
// window it is null and the dialog has no owner.
QWidget* Owner() { return QApplication::activeWindow(); }

// The item has no parent here; the table takes ownership when setItem() receives it. Giving the
// flags explicitly leaves out ItemIsEditable.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// A read-only table that the keyboard walks by rows.
QTableWidget* RowTable(const QStringList& headings, int rows, const QString& accessibleName, QWidget* parent) {
    auto* table = new QTableWidget(rows, static_cast<int>(headings.size()), parent);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the next widget, such as the buttons, instead of stepping
    // through the cells.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(accessibleName);
    return table;
}

// Call this after the cells are filled, since columns are measured from their contents. With a
// frame of 1, columns of 200 and 100 give a width of 2 + 24 + 300 = 326. The minimum stops at 760
// by 420, so a long table scrolls instead of forcing a huge window.
void FitTable(QTableWidget* table) {
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    int width = table->frameWidth() * 2 + 24;
    for (int c = 0; c < table->columnCount(); ++c) width += table->columnWidth(c);
    int height = table->frameWidth() * 2 + table->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < table->rowCount(); ++r) height += table->rowHeight(r);
    table->setMinimumSize(qMin(width, 760), qMin(height + 2, 420));
}

}  // namespace

// Both callbacks must hold a function, because the buttons call them unchecked. They are moved
// into the button connections and so live as long as the dialog's buttons.
PayTotalsDialog::PayTotalsDialog(const PayTotalsView& view, std::function<void()> print, std::function<void()> save,
                                 QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Resumen de sueldos - ") + view.source);
    auto* layout = new QVBoxLayout(this);
    Table = RowTable({QStringLiteral("Concepto"), QStringLiteral("Total")}, static_cast<int>(view.rows.size()),
                     QStringLiteral("Totales"), this);
    for (int r = 0; r < static_cast<int>(view.rows.size()); ++r) {
        Table->setItem(r, 0, Cell(view.rows[static_cast<std::size_t>(r)].first, Qt::AlignLeft));
        Table->setItem(r, 1, Cell(view.rows[static_cast<std::size_t>(r)].second, Qt::AlignRight));
    }
    FitTable(Table);
    layout->addWidget(Table);
    if (!view.notes.isEmpty()) {
        auto* notes = new QLabel(view.notes.join(QLatin1Char('\n')), this);
        // Plain text keeps Qt from reading a "<" in a note as markup.
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        notes->setAccessibleName(QStringLiteral("Empleados fuera de los totales"));
        layout->addWidget(notes);
    }
    auto* buttons = new QDialogButtonBox(this);
    // An ActionRole button neither accepts nor rejects the dialog, which is what keeps the window
    // up after printing or saving.
    PrintButton = buttons->addButton(QStringLiteral("&Imprimir"), QDialogButtonBox::ActionRole);
    SaveButton = buttons->addButton(QStringLiteral("&Guardar..."), QDialogButtonBox::ActionRole);
    CloseButton = buttons->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole);
    // Enter closes the window at first, rather than starting a print job.
    CloseButton->setDefault(true);
    connect(PrintButton, &QPushButton::clicked, this, [print = std::move(print)] { print(); });
    connect(SaveButton, &QPushButton::clicked, this, [save = std::move(save)] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The edit holds a full date though only year and month are shown; the day never leaves the
// dialog.
MonthToCloseDialog::MonthToCloseDialog(const QString& proposed, QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Cerrar el mes"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Mes a cerrar (AAAA-MM):"), this);
    Month = new QDateEdit(this);
    Month->setDisplayFormat(QStringLiteral("yyyy-MM"));
    // Without its own minimum, a QDateEdit refuses dates before September 1752.
    Month->setMinimumDate(QDate(1, 1, 1));
    Month->setMaximumDate(QDate(9999, 12, 1));
    // A day is added to make a complete date: "2024-03" is parsed as 2024-03-01. Text that gives
    // no real date, such as "2024-13" or an empty string, falls back to today's month.
    QDate month = QDate::fromString(proposed + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    Month->setDate(month.isValid() ? month : QDate::currentDate());
    Month->setAccessibleName(QStringLiteral("Mes a cerrar"));
    label->setBuddy(Month);
    StartNextMonth = new QCheckBox(QStringLiteral("&Poner en cero horas y adelantos para el mes siguiente"), this);
    // Ticked from the start, so accepting the dialog unchanged also asks for the reset.
    StartNextMonth->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(Month);
    layout->addWidget(StartNextMonth);
    layout->addWidget(buttons);
}

// Reads the widgets as they stand, whether or not the dialog was accepted; ChooseMonthToClose()
// checks that first.
MonthToClose MonthToCloseDialog::Choice() const {
    return {Month->date().toString(QStringLiteral("yyyy-MM")), StartNextMonth->isChecked()};
}

// The callbacks receive a row number that is also the index into `rows`. This holds because the
// table is filled in order and sorting is not turned on. Rows are expected oldest first, as the
// last one is selected at the start.
KeptMonthsDialog::KeptMonthsDialog(const std::vector<KeptMonthRow>& rows, std::function<void(int)> openListing,
                                   std::function<void(int)> openFolder, QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Meses cerrados"));
    auto* layout = new QVBoxLayout(this);
    if (rows.empty()) {
        layout->addWidget(new QLabel(QStringLiteral("Todavía no hay ningún mes cerrado."), this));
    }
    // Built even for an empty list, and hidden below, because the selection handling needs its
    // selection model.
    Table = RowTable({QStringLiteral("Mes"), QStringLiteral("Empleados"), QStringLiteral("Sueldo Líquido"),
                      QStringLiteral("Estado")},
                     static_cast<int>(rows.size()), QStringLiteral("Meses cerrados"), this);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const KeptMonthRow& row = rows[static_cast<std::size_t>(r)];
        Table->setItem(r, 0, Cell(row.month, Qt::AlignLeft));
        Table->setItem(r, 1, Cell(row.employees, Qt::AlignRight));
        Table->setItem(r, 2, Cell(row.liquido, Qt::AlignRight));
        Table->setItem(r, 3, Cell(row.integrity, Qt::AlignLeft));
    }
    FitTable(Table);
    Table->setVisible(!rows.empty());
    layout->addWidget(Table);
    auto* buttons = new QDialogButtonBox(this);
    OpenListingButton = buttons->addButton(QStringLiteral("Abrir &planilla"), QDialogButtonBox::ActionRole);
    OpenFolderButton = buttons->addButton(QStringLiteral("Abrir &carpeta"), QDialogButtonBox::ActionRole);
    CloseButton = buttons->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole);
    // Row of the current selection, or -1 for none. It is looked up at each call, so the copies
    // held by the handlers below never go stale.
    const auto chosen = [this] {
        const QModelIndexList selected = Table->selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.first().row();
    };
    const auto offerButtons = [this, chosen] {
        OpenListingButton->setEnabled(chosen() >= 0);
        OpenFolderButton->setEnabled(chosen() >= 0);
    };
    // Connected before the first row is selected, so that selection already passes through here.
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, offerButtons);
    // The test repeats what the button's enabled state ensures, so openListing never gets -1.
    connect(OpenListingButton, &QPushButton::clicked, this, [chosen, openListing = std::move(openListing)] {
        if (chosen() >= 0) openListing(chosen());
    });
    connect(OpenFolderButton, &QPushButton::clicked, this, [chosen, openFolder = std::move(openFolder)] {
        if (chosen() >= 0) openFolder(chosen());
    });
    // Enter on a row opens its listing, as the button would.
    connect(Table, &QTableWidget::activated, OpenListingButton, &QPushButton::click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The latest month is the one most often looked at.
    if (!rows.empty()) Table->selectRow(static_cast<int>(rows.size()) - 1);
    // With no rows nothing is selected and no selectionChanged arrives, so without this call both
    // buttons would start enabled.
    offerButtons();
}

// The temporary dialog lives until exec() returns, so the callbacks run while this call is still
// waiting.
void QtDialogs::ShowPayTotals(const PayTotalsView& view, const std::function<void()>& print,
                              const std::function<void()>& save) {
    PayTotalsDialog(view, print, save, Owner()).exec();
}

// Cancel, Escape and the title bar's close box all give nullopt.
std::optional<MonthToClose> QtDialogs::ChooseMonthToClose(const QString& proposed) {
    MonthToCloseDialog dialog(proposed, Owner());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}

// Blocks like ShowPayTotals(); one visit may open several listings or folders before the window
// closes.
void QtDialogs::ShowKeptMonths(const std::vector<KeptMonthRow>& rows, const std::function<void(int)>& openListing,
                               const std::function<void(int)>& openFolder) {
    KeptMonthsDialog(rows, openListing, openFolder, Owner()).exec();
}

// Asks for a path through a save dialog, because that accepts a name that does not exist yet. It
// creates nothing on disk: the caller makes the folder.
std::optional<QString> QtDialogs::NewFolder(const QString& caption, const QString& initialDir) {
    QFileDialog dialog(Owner(), caption, initialDir);
    // Qt's own dialog shows the labels set below; a native one may ignore them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name already used by a file is returned without a question, so the caller has to deal with
    // it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Carpeta nueva:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Crear"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

// fromLocalFile() keeps characters such as "#" as part of the path, where parsing it as a URL
// would cut it there. True means the desktop took the request, not that the document opened.
bool QtDialogs::OpenWithDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

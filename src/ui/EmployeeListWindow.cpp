/*
 * Builds the list window and keeps it in step with the bound data file. Changes on disk and the
 * form's own DataFileChanged signal start the same timer, whose timeout runs Reload; the model
 * then reads, and its signals refresh the count and the problem text. Around each model reset the
 * window stores the current record's number and selects its row again. The constructor reads no
 * records, so the table stays empty until Reload runs.
 */
#include "ui/EmployeeListWindow.h"
#include <QBoxLayout>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include "commands/Commands.h"
#include "ui/EmployeeListModel.h"
#include "ui/Unit1.h"

namespace {
// The file is read again once its writes have stopped this long: a change
// is a journal entry, the records and a sync, each a notice of its own.
constexpr int QuietBeforeReload = 150;  // ms
}  // namespace

EmployeeListWindow::EmployeeListWindow(TForm1& form) : QWidget(&form, Qt::Window), form_(form) {
    setObjectName(QStringLiteral("ListaEmpleados"));
    setWindowTitle(QStringLiteral("Lista de empleados"));
    // Closing deletes the window and its children, among them the model, whose destructor stops a
    // reading under way.
    setAttribute(Qt::WA_DeleteOnClose);
    model_ = new EmployeeListModel(this);

    auto* searchLabel = new QLabel(QStringLiteral("&Buscar:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Buscar"));
    searchLabel->setBuddy(search_);
    search_->setAccessibleName(QStringLiteral("Buscar"));
    search_->setAccessibleDescription(QStringLiteral("Parte del nombre o de la cédula de identidad"));
    search_->setClearButtonEnabled(true);
    // Key presses in the box and in the table pass through eventFilter before the widgets see
    // them.
    search_->installEventFilter(this);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("Empleados"));
    table_->setAccessibleName(QStringLiteral("Empleados"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab leaves the table, arrows move in it
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    // A million rows: every row of one height, no row header to size.
    table_->verticalHeader()->hide();
    // With one fixed height the view need not measure rows. A font 16 pixels high gives rows of
    // 22.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    const int widths[] = {70, 230, 140, 140, 110, 110};
    for (int c = 0; c < 6; ++c) table_->setColumnWidth(c, widths[c]);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Set before sorting is enabled, because enabling it sorts at once by the column and order the
    // indicator shows.
    table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->installEventFilter(this);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Cantidad"));
    count_->setAccessibleName(QStringLiteral("Cantidad de empleados"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problema"));
    problem_->hide();

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(count_);
    bottomRow->addStretch(1);
    bottomRow->addWidget(problem_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(table_, 1);
    layout->addLayout(bottomRow);
    setTabOrder(search_, table_);
    resize(860, 480);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->Search(text); });
    // The record number is kept rather than the row, since a search, a sort or a new reading can
    // move the record to another row. It must be taken before the reset, which clears the table's
    // current index.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { recordBeforeReset_ = CurrentRecord(); });
    // The table was connected to the model earlier, in setModel, so it has finished its own reset
    // when this selects the row again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        SetCurrentRecord(recordBeforeReset_);
        ShowCount();
    });
    // Parts added at the end insert rows without a reset, so the count needs this signal as well.
    connect(model_, &EmployeeListModel::PartShown, this, &EmployeeListWindow::ShowCount);
    connect(model_, &EmployeeListModel::ReadingEnded, this, [this](bool whole, const QString& problem) {
        if (whole)
            problem_->hide();
        else
            ShowProblem(problem);
        ShowCount();
    });
    connect(table_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenRow(index.row()); });

    watcher_ = new QFileSystemWatcher(this);
    reloadSoon_ = new QTimer(this);
    reloadSoon_->setSingleShot(true);
    reloadSoon_->setInterval(QuietBeforeReload);
    // Starting a running timer begins its interval again: notices at 0, 100 and 200 ms lead to one
    // reload, at 350 ms.
    connect(watcher_, &QFileSystemWatcher::fileChanged, reloadSoon_, qOverload<>(&QTimer::start));
    connect(reloadSoon_, &QTimer::timeout, this, &EmployeeListWindow::Reload);
    connect(&form_, &TForm1::DataFileChanged, reloadSoon_, qOverload<>(&QTimer::start));
}

// Does nothing while no file is bound. A failure to open the file or read its first part arrives
// here as an exception; one in a later part comes through ReadingEnded. The file is watched after
// a failure too, so that a later change can bring another try.
void EmployeeListWindow::Reload() {
    if (form_.State.Archivo.state() == TRecordFile::State::Unbound) return;
    try {
        model_->StartReading(form_.State.Archivo.name());
    } catch (const std::exception& e) {
        ShowProblem(QString::fromLocal8Bit(e.what()));
    }
    WatchBoundFile();
    ShowCount();
}

void EmployeeListWindow::ShowProblem(const QString& problem) {
    problem_->setText(QStringLiteral("No se pudo leer el archivo: %1").arg(problem));
    problem_->show();
}

void EmployeeListWindow::WatchBoundFile() {
    // A file replaced or removed is no longer watched: it is watched afresh.
    const QString path = QString::fromLocal8Bit(form_.State.Archivo.name());
    // At most one path is watched. Qt drops a file from the list when it is removed or replaced,
    // so the comparison then fails and the path is added again.
    if (watcher_->files() == QStringList{path}) return;
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    watcher_->addPath(path);
}

void EmployeeListWindow::ShowCount() {
    // While the file is read the rows are of what was read so far: how many
    // that is is said beside the file's count.
    const EmployeeRoster& roster = model_->Roster();
    // The noun follows the file's total, not the rows shown: 1 of 1 gives "1 de 1 empleado", 1 of
    // 340 gives "1 de 340 empleados". During a later reading these are still the old roster's
    // figures.
    const std::int64_t total = roster.Expected();
    QString text = QStringLiteral("%1 de %2 %3")
                       .arg(roster.RowCount())
                       .arg(total)
                       .arg(total == 1 ? QStringLiteral("empleado") : QStringLiteral("empleados"));
    if (model_->Reading() && roster.Total() < total)
        text += QStringLiteral(" (leyendo el archivo: %1 leídos)").arg(roster.Total());
    count_->setText(text);
}

// Empty when the table has no current row or its row lies beyond the roster's rows.
std::optional<std::int64_t> EmployeeListWindow::CurrentRecord() const {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid() || static_cast<std::size_t>(current.row()) >= model_->Roster().RowCount())
        return std::nullopt;
    return model_->Roster().RecordAt(static_cast<std::size_t>(current.row()));
}

void EmployeeListWindow::SetCurrentRecord(std::optional<std::int64_t> record) {
    if (!record) return;
    const auto row = model_->Roster().RowOf(*record);
    // The search may have left the record out. Nothing is selected then, and the next reset finds
    // no current record to store, so the record is not selected again when the search is cleared.
    if (!row) return;
    const QModelIndex index = model_->index(static_cast<int>(*row), 0);
    // Selects the whole row and makes it current, so that the arrow keys go on from there.
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
}

void EmployeeListWindow::OpenRow(int row) {
    // An invalid index has row -1, which is what Enter passes when no row is current.
    if (row < 0 || static_cast<std::size_t>(row) >= model_->Roster().RowCount()) return;
    const std::int64_t record = model_->Roster().RecordAt(static_cast<std::size_t>(row));
    form_.Application.Guard([&] { ShowRecordInListado(form_, record); });
    form_.raise();
    form_.activateWindow();
}

// Returning true keeps the key from the widget. Keys not handled here go on to it, including Down
// and Enter in the box when the search found no rows.
bool EmployeeListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == table_ && enter) {
        OpenRow(table_->currentIndex().row());
        return true;
    }
    // From the box, Down (or Enter) goes to the rows found.
    if (watched == search_ && (key == Qt::Key_Down || enter) && model_->rowCount() > 0) {
        table_->setFocus();
        // A row that is already current is kept; otherwise the first is chosen. The rowCount check
        // above guarantees that there is one.
        if (!table_->currentIndex().isValid()) SetCurrentRecord(model_->Roster().RecordAt(0));
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The deletion that follows closing is deferred to the event loop, so this handler can
        // still return normally.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

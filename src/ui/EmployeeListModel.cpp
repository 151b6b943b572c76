/*
 * Feeds a table view from a roster that is read in parts. The calling thread reads the first part;
 * when the file holds more, a worker thread reads the rest and posts its results back as queued
 * calls, so the worker never touches roster_ itself. Each queued call carries the number of its
 * reading and is ignored once that reading was dropped. The worker has to be joined before another
 * one starts or the model goes away.
 */
#include "ui/EmployeeListModel.h"
#include <algorithm>
#include "data/NumberText.h"
#include "data/Windows1252Text.h"

namespace {
using Column = EmployeeRoster::Column;
// Must equal the number of entries in Headings(): headerData and sort check a section against it
// before they index the list or cast to Column.
constexpr int ColumnCount = 6;
// The first part fills the window many times over and reads in a few
// milliseconds; the later ones are large enough that handing them over costs
// little beside reading them.
std::size_t firstPart = 2048;
std::size_t laterPart = 65536;
}  // namespace

// Zero is raised to one: StartReading divides by the number of records in the first part. The
// sizes are taken when a reading starts, so a change here leaves one under way alone.
void EmployeeListModel::SetPartSizes(std::size_t first, std::size_t later) {
    firstPart = std::max<std::size_t>(first, 1);
    laterPart = std::max<std::size_t>(later, 1);
}

EmployeeListModel::EmployeeListModel(QObject* parent) : QAbstractTableModel(parent) {}

EmployeeListModel::~EmployeeListModel() {
    // The thread uses `this`, so it must have ended before the members go. The wait lasts at most
    // until the part being read is done; calls still queued for this object are discarded by Qt.
    if (!reader_.joinable()) return;
    stop_->store(true);
    reader_.join();
}

const QStringList& EmployeeListModel::Headings() {
    static const QStringList headings = {
        QStringLiteral("Nº"),    QStringLiteral("Nombre"),   QStringLiteral("Cédula de Identidad"),
        QStringLiteral("Cargo"), QStringLiteral("Teléfono"), QStringLiteral("Sueldo Líquido")};
    return headings;
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(roster_.RowCount());
}

int EmployeeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= roster_.RowCount()) return {};
    const auto column = static_cast<Column>(index.column());
    if (role == Qt::TextAlignmentRole) {
        const bool number = column == Column::Numero || column == Column::Liquido;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const std::int64_t record = roster_.RecordAt(static_cast<std::size_t>(index.row()));
    const TEmpleado e = roster_.Record(record);
    switch (column) {
        // Records count from zero: record 0 is shown as 1, whatever row the sort puts it on.
        case Column::Numero: return QString::number(record + 1);
        case Column::Nombre: return FromWindows1252(e.Nombre.View());
        case Column::Cedula: return FromWindows1252(e.Cedula.View());
        case Column::Cargo: return FromWindows1252(e.Cargo.View());
        case Column::Telefono: return FromWindows1252(e.Telefono.View());
        case Column::Liquido: {
            // As the pay sheet prints it; empty where the sheet cannot.
            const auto liquido = EmployeeRoster::Liquido(e);
            if (!liquido) return QString();
            return QString::fromLatin1(TrimBlanks(FormatNumber(*liquido, 10, 2)));
        }
    }
    return {};
}

QVariant EmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return Headings()[section];
    return {};
}

void EmployeeListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    // A reset, not a layout change: the window stores the current record when a reset is announced
    // and selects its row again afterwards.
    beginResetModel();
    roster_.Sort(static_cast<Column>(column), order == Qt::AscendingOrder);
    endResetModel();
}

// The file is opened and its first part read before roster_ is changed here, so an exception
// leaves the rows as StopReading left them. A file that fits in the first part needs no thread,
// and ReadingEnded is then emitted before this returns.
void EmployeeListModel::StartReading(const std::string& path) {
    StopReading();
    auto reading = std::make_unique<RosterReading>(path);
    RosterPart first = reading->ReadPart(firstPart);
    if (reading->Done()) {
        beginResetModel();
        roster_.Replace(std::move(first));
        endResetModel();
        readOnce_ = true;
        emit ReadingEnded(true, QString());
        return;
    }
    // Calls still queued by earlier readings carry a smaller number and are ignored.
    const std::uint64_t number = ++readingNumber_;
    reading_ = true;
    showingParts_ = !readOnce_;
    RosterPart gathered;
    if (showingParts_) {
        beginResetModel();
        roster_.Begin(reading->Total());
        roster_.Take(std::move(first));
        roster_.PlaceAll();
        endResetModel();
    } else {
        // Room for twice the average arena size per record of the first part: 50000 for 2048
        // records gives 24 each, doubled to 48, times the total. Most appends then need no
        // reallocation.
        gathered.arena.reserve(first.arena.size() / first.starts.size() * 2 *
                               static_cast<std::size_t>(reading->Total()));
        gathered.starts.reserve(static_cast<std::size_t>(reading->Total()));
        gathered.Append(first);
    }
    // The reading's file stays open on that thread, as a reader, until its
    // last part: a change by this window waits for it as for any reader.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The thread works on its own copies of the settings and shares only the stop flag, which is
    // new for each reading, so starting another cannot clear an earlier request to stop.
    reader_ = std::thread([this, number, showing = showingParts_, later = laterPart, stop = stop_,
                           reading = std::move(reading), gathered = std::move(gathered)]() mutable {
        bool read = true;
        QString problem;
        try {
            while (!reading->Done()) {
                // Nothing is posted on this way out: whoever set the flag joins the thread and
                // tidies up.
                if (stop->load()) return;
                // Shared, because the queued call runs after this pass of the loop has ended.
                auto part = std::make_shared<RosterPart>(reading->ReadPart(later));
                if (showing)
                    QMetaObject::invokeMethod(
                        this, [this, number, part] { ShowPart(number, *part); }, Qt::QueuedConnection);
                else
                    gathered.Append(*part);
            }
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the program, so it is turned into
            // a result for EndReading.
            read = false;
            problem = QString::fromLocal8Bit(e.what());
        } catch (...) {
            read = false;
        }
        auto whole = std::make_shared<RosterPart>(std::move(gathered));
        // Queued after the parts, and so delivered after them.
        QMetaObject::invokeMethod(
            this, [this, number, whole, read, problem] { EndReading(number, whole.get(), read, problem); },
            Qt::QueuedConnection);
    });
}

void EmployeeListModel::StopReading() {
    if (!reader_.joinable()) return;
    stop_->store(true);
    reader_.join();
    if (!reading_) return;
    // From here on, calls the joined thread had already queued are ignored.
    reading_ = false;
    if (showingParts_) {
        // What was shown of the dropped reading goes: it was never whole.
        beginResetModel();
        roster_.Begin(0);
        endResetModel();
    }
}

void EmployeeListModel::ShowPart(std::uint64_t reading, RosterPart& part) {
    if (reading != readingNumber_ || !reading_) return;
    roster_.Take(std::move(part));
    // Taking a part adds records, not rows. If the order lets them go last they are inserted;
    // otherwise they wait until they are at least as many as those placed. With 2048 placed, a
    // part of 65536 is sorted in at once, making 67584; the next 65536 wait, and the one after
    // brings a new sort.
    if (roster_.PlacesAtTheEnd()) {
        const std::vector<std::uint32_t> rows = roster_.UnplacedRows();
        const int shown = rowCount();
        // The last row is inclusive: 3 rows after 100 are 100 to 102. No rows would give a range
        // that ends before it starts, hence the check.
        if (!rows.empty()) beginInsertRows({}, shown, shown + static_cast<int>(rows.size()) - 1);
        roster_.PlaceAtTheEnd(rows);
        if (!rows.empty()) endInsertRows();
    } else if (roster_.Unplaced() >= roster_.Placed()) {
        // Sorted again each time the records read have doubled: all the
        // sorts of a reading cost about two of the whole.
        beginResetModel();
        roster_.PlaceAll();
        endResetModel();
    }
    emit PartShown();
}

void EmployeeListModel::EndReading(std::uint64_t reading, RosterPart* whole, bool read, const QString& problem) {
    if (reading != readingNumber_ || !reading_) return;
    // Posting this call was the thread's last work, so the wait is short; without the join reader_
    // could not be assigned again.
    reader_.join();
    reading_ = false;
    if (read) readOnce_ = true;
    // A gathered reading replaces the old rows in one reset. If it failed, neither branch runs and
    // the old rows stay.
    if (read && !showingParts_) {
        beginResetModel();
        roster_.Replace(std::move(*whole));
        endResetModel();
    } else if (showingParts_ && (!read || roster_.Unplaced() > 0)) {
        beginResetModel();
        if (read)
            roster_.PlaceAll();
        else
            roster_.Begin(0);  // as it was before: never read whole
        endResetModel();
    }
    emit ReadingEnded(read, problem);
}

void EmployeeListModel::Search(const QString& text) {
    beginResetModel();
    roster_.Search(ToWindows1252(text));
    endResetModel();
}

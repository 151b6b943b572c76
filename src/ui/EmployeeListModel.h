#pragma once
#include <QAbstractTableModel>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include "operations/EmployeeRoster.h"

// The list window's table over the roster of the data file: a row per
// employee the search keeps, its cells made when the view asks for them.
//
// The file is read in parts: the first here, the rest on a thread of its own
// that hands each part over through the event loop. The first reading shows
// its rows as they come (the search and the sort apply to what was read);
// a later one keeps the rows as they were until it is whole.
class EmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, in EmployeeRoster::Column's order.
    static const QStringList& Headings();
    // Records read in the first part and in each later one.
    static void SetPartSizes(std::size_t first, std::size_t later);

    explicit EmployeeListModel(QObject* parent = nullptr);
    ~EmployeeListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Starts reading the data file again, dropping a reading under way.
    // EInOutError when it cannot be opened or its first part read: the rows
    // stay as they were. Reading() until it ends (ReadingEnded).
    void StartReading(const std::string& path);
    bool Reading() const { return reading_; }
    void Search(const QString& text);
    const EmployeeRoster& Roster() const { return roster_; }

signals:
    void PartShown();  // rows read on the way were added
    // The reading is whole, or, when not `whole`, `problem` says why (the
    // rows then as they were before it began).
    void ReadingEnded(bool whole, const QString& problem);

private:
    void StopReading();
    void ShowPart(std::uint64_t reading, RosterPart& part);
    void EndReading(std::uint64_t reading, RosterPart* whole, bool read, const QString& problem);

    EmployeeRoster roster_;
    bool readOnce_ = false;  // a reading was whole: later ones show at their end
    bool reading_ = false;
    bool showingParts_ = false;
    std::uint64_t readingNumber_ = 0;  // parts of a dropped reading are ignored
    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread reader_;
};

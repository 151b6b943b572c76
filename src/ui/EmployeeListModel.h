#pragma once
#include <QAbstractTableModel>
#include "operations/EmployeeRoster.h"

// The list window's table over the roster of the data file: a row per
// employee the search keeps, its cells made when the view asks for them.
class EmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, in EmployeeRoster::Column's order.
    static const QStringList& Headings();

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Reads the data file again (EInOutError: the rows stay as they were).
    void Load(const std::string& path);
    void Search(const QString& text);
    const EmployeeRoster& Roster() const { return roster_; }

private:
    EmployeeRoster roster_;
};

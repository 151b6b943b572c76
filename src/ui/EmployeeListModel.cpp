#include "ui/EmployeeListModel.h"
#include "data/NumberText.h"
#include "data/Windows1252Text.h"

namespace {
using Column = EmployeeRoster::Column;
constexpr int ColumnCount = 6;
}  // namespace

const QStringList& EmployeeListModel::Headings() {
    static const QStringList headings = {
        QStringLiteral("Nº"),    QStringLiteral("Nombre"),   QStringLiteral("Cédula de Identidad"),
        QStringLiteral("Cargo"), QStringLiteral("Teléfono"), QStringLiteral("Sueldo Líquido")};
    return headings;
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const {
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
    beginResetModel();
    roster_.Sort(static_cast<Column>(column), order == Qt::AscendingOrder);
    endResetModel();
}

void EmployeeListModel::Load(const std::string& path) {
    // The roster keeps its search and sort, and its records if the read fails.
    beginResetModel();
    try {
        roster_.Load(path);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void EmployeeListModel::Search(const QString& text) {
    beginResetModel();
    roster_.Search(ToWindows1252(text));
    endResetModel();
}

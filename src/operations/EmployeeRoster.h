#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "data/EmployeeMatch.h"
#include "data/Real48.h"
#include "data/TEmpleado.h"

// Every employee of a data file at once, for the list window: read in one
// go as a reader (beside a window that holds the file, and beside another
// program's change, of which it sees only whole ones), then searched and
// sorted in memory. Of each record it keeps what the list shows, packed:
// the four texts (their bytes, no padding) and the five numbers of the pay,
// about a third of the file's size for typical names.
//
// Rows are the records the search matches, in the order of the sort.
class EmployeeRoster {
public:
    enum class Column { Numero, Nombre, Cedula, Cargo, Telefono, Liquido };

    // Reads the data file at `path` (EInOutError on failure, the roster then
    // as it was). The search and the sort stay, and apply to what was read.
    void Load(const std::string& path);

    std::int64_t Total() const { return static_cast<std::int64_t>(starts_.size()); }
    std::size_t RowCount() const { return rows_.size(); }
    // The record (from 0, as the file counts) shown at `row`.
    std::int64_t RecordAt(std::size_t row) const { return rows_[row]; }
    // What the roster keeps of `record`: Nombre, Cedula, Cargo, Telefono and
    // the five numbers; the other texts empty.
    TEmpleado Record(std::int64_t record) const;
    enum class Text { Nombre, Cedula, Cargo, Telefono };
    std::string_view TextOf(std::uint32_t record, Text text) const;
    // The row showing `record`, if the search lets it be shown.
    std::optional<std::size_t> RowOf(std::int64_t record) const;

    // The net pay of the pay sheet; none where the sheet cannot compute it.
    static std::optional<Extended> Liquido(const TEmpleado& empleado);

    // Keeps the records whose name or card holds `windows1252`.
    void Search(std::string_view windows1252);
    // Orders every record by `column` (texts in Spanish order, numbers as
    // numbers, equal ones by their number), ascending or not.
    void Sort(Column column, bool ascending);

private:
    void SortAll();
    void FilterAll();
    bool Matches(std::uint32_t record) const {
        return search_.Matches(TextOf(record, Text::Nombre), TextOf(record, Text::Cedula));
    }

    // Record r at arena_[starts_[r]]: the five Real48 of the pay (30 bytes),
    // then Nombre, Cedula, Cargo, Telefono, each a length byte and its bytes.
    std::vector<char> arena_;
    std::vector<std::uint64_t> starts_;
    std::vector<std::uint32_t> order_;  // every record, sorted
    std::vector<std::uint32_t> rows_;   // those the search keeps, in order_'s order
    std::vector<double> liquidos_;      // computed the first time they sort
    EmployeeSearch search_;
    Column column_ = Column::Numero;
    bool ascending_ = true;
};

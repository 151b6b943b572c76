#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "data/EmployeeMatch.h"
#include "data/Real48.h"
#include "data/RecordFile.h"
#include "data/TEmpleado.h"

// Records of a data file packed as the roster keeps them (see its arena_).
struct RosterPart {
    std::vector<char> arena;
    std::vector<std::uint64_t> starts;  // where each record begins in arena
    // Adds `more`'s records after this part's.
    void Append(const RosterPart& more);
};

// One reading of a data file for the roster, in parts: the file is opened as
// a reader when this is made and stays open, so that changes by others wait
// and the parts together are one whole state of the file, until the last
// record is read, a read fails or this is dropped. Used by one thread at a
// time; it may pass from one thread to another between parts.
class RosterReading {
public:
    explicit RosterReading(const std::string& path);  // EInOutError
    ~RosterReading();
    RosterReading(const RosterReading&) = delete;
    RosterReading& operator=(const RosterReading&) = delete;

    std::int64_t Total() const { return total_; }
    std::int64_t Read() const { return read_; }
    bool Done() const { return read_ == total_; }
    // The next `count` records (fewer at the end); the file is closed after
    // the last, and on failure (EInOutError).
    RosterPart ReadPart(std::size_t count);

private:
    TRecordFile file_;
    std::int64_t total_ = 0;
    std::int64_t read_ = 0;
};

// Every employee of a data file at once, for the list window: read as a
// reader (beside a window that holds the file, and beside another program's
// change, of which it sees only whole ones), in one go or in parts shown as
// they come, then searched and sorted in memory. Of each record it keeps what the list shows, packed:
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

    // Reading in parts, the rows shown while it goes on. Begin empties the
    // roster (the search and the sort stay) for `expected` records to come;
    // Take adds a part's records, which are not rows yet: PlaceAtTheEnd adds
    // those the search keeps after the rows, where they belong while the
    // order is by number ascending (PlacesAtTheEnd), and PlaceAll sorts
    // every record taken again. Replace puts a whole reading in at once.
    void Begin(std::int64_t expected);
    void Take(RosterPart&& part);
    std::size_t Unplaced() const { return starts_.size() - order_.size(); }
    std::size_t Placed() const { return order_.size(); }
    bool PlacesAtTheEnd() const { return column_ == Column::Numero && ascending_; }
    std::vector<std::uint32_t> UnplacedRows() const;  // in number order
    void PlaceAtTheEnd(const std::vector<std::uint32_t>& rows);
    void PlaceAll() { SortAll(); }
    void Replace(RosterPart&& whole);

    // The records read so far, and those the file held when its reading
    // began (the same once it is read).
    std::int64_t Total() const { return static_cast<std::int64_t>(starts_.size()); }
    std::int64_t Expected() const { return expected_; }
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
    std::int64_t expected_ = 0;
    EmployeeSearch search_;
    Column column_ = Column::Numero;
    bool ascending_ = true;
};

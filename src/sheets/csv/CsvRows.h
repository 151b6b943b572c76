#pragma once
#include <string>
#include "sheets/csv/Csv.h"
#include "sheets/InputRows.h"

// A CSV file as rows to import, its separator recognised from its first row.
class CsvRows : public InputRows {
public:
    // Opens `path` through the file-system seam (throws EInOutError).
    explicit CsvRows(const std::string& path);
    ~CsvRows() override;
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    Result Next() override;
    std::size_t CellCount() const override { return reader_.CellCount(); }
    std::string_view Cell(std::size_t i) const override { return reader_.Cell(i); }
    CellKind Kind(std::size_t) const override { return CellKind::Text; }
    bool MissingCellsAreEmpty() const override { return false; }
    std::string Place(std::size_t i) const override;
    std::string ProblemPlace() const override;
    const std::string& Problem() const override { return reader_.Problem(); }
    std::string Unreadable() const override;
    bool CellsInWindows1252() const override { return windows1252_; }
    std::string FirstPlace() const override { return "1:1"; }
    // The mark that goes with the separator: "." with ",", else ",".
    char UsualDecimalMark() const override { return reader_.Separator() == ',' ? '.' : ','; }

    const CsvReader& reader() const { return reader_; }

private:
    int fd_;
    CsvReader reader_;
    bool checked_ = false;  // the first bytes, for a file of another format
    bool headerRead_ = false;
    bool windows1252_ = false;  // told by the header
};

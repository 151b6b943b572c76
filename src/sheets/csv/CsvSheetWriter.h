#pragma once
#include "sheets/csv/Csv.h"
#include "sheets/csv/CsvDialect.h"
#include "sheets/SheetWriter.h"

// The sheet as CSV in a dialect: numbers with its decimal mark (in quotes
// when that is a comma, as any cell holding one).
class CsvSheetWriter : public SheetWriter {
public:
    CsvSheetWriter(int fd, const CsvDialect& dialect) : csv_(fd, dialect.separator), decimal_(dialect.decimal) {}
    void Text(std::string_view text) override { csv_.Cell(text); }
    // The usual text, ASCII needing no quotes, goes straight to the file.
    void Windows1252Text(std::string_view bytes) override {
        if (!csv_.PlainAsciiCell(bytes)) SheetWriter::Windows1252Text(bytes);
    }
    void Number(const Real48& number) override;
    void Money(Extended amount) override;
    void ExactMoney(std::string_view cents) override;
    void Empty() override { csv_.PlainCell({}); }
    void EndRow() override { csv_.EndRow(); }
    void Finish() override { csv_.Flush(); }

private:
    void NumberText(char* text, std::size_t length);
    CsvWriter csv_;
    char decimal_;
};

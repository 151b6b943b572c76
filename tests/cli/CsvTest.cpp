// The CSV reader and writer: quoting, line ends, line numbers, bad input.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include "CliFixture.h"
#include "data/FileSystem.h"
#include "sheets/EmployeeColumns.h"
#include "sheets/csv/Csv.h"
#include "sheets/csv/CsvSheetWriter.h"

namespace {

class CsvTest : public CliFixture {
protected:
    struct ReadRow {
        CsvReader::Result result;
        std::vector<std::string> cells;
        std::vector<long> lines;
        CsvPlace problemPlace;
        std::string problem;
    };

    std::vector<ReadRow> ReadAll(const std::string& bytes) {
        WriteBytes(Path("in.csv"), bytes);
        const int fd = ::open(Path("in.csv").c_str(), O_RDONLY);
        CsvReader reader(fd);
        std::vector<ReadRow> rows;
        for (CsvReader::Result r; (r = reader.Next()) != CsvReader::Result::End;) {
            ReadRow row{r, {}, {}, reader.ProblemPlace(), reader.Problem()};
            if (r == CsvReader::Result::Row)
                for (std::size_t i = 0; i < reader.CellCount(); ++i) {
                    row.cells.emplace_back(reader.Cell(i));
                    row.lines.push_back(reader.CellLine(i));
                }
            rows.push_back(row);
        }
        ::close(fd);
        return rows;
    }

    std::string Written(const std::vector<std::vector<std::string>>& rows) {
        const int fd = ::open(Path("out.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        {
            CsvWriter writer(fd);
            for (const auto& row : rows) {
                for (const auto& cell : row) writer.Cell(cell);
                writer.EndRow();
            }
            writer.Flush();
        }
        ::close(fd);
        return ReadBytes(Path("out.csv"));
    }
};

TEST_F(CsvTest, QuotesOnlyWhatNeedsItAndReadsEveryCellBack) {
    const std::vector<std::vector<std::string>> rows = {
        {"plain", "", "with, comma", "say \"hi\"", "two\r\nlines", "lone\nLF", " blanks "},
        {"\"", ",", "\r", "ñandú €", "last"},
    };
    const std::string text = Written(rows);
    EXPECT_EQ(text,
              "plain,,\"with, comma\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"lone\nLF\", blanks \r\n"
              "\"\"\"\",\",\",\"\r\",ñandú €,last\r\n");
    const auto back = ReadAll(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].cells, rows[0]);
    EXPECT_EQ(back[1].cells, rows[1]);
    // Line numbers count the breaks inside quoted cells.
    EXPECT_EQ(back[0].lines, (std::vector<long>{1, 1, 1, 1, 1, 2, 3}));
    EXPECT_EQ(back[1].lines.front(), 4);
}

// Spreadsheets split at ",", ";" and tab alike unless the cell is quoted,
// whatever the file's own separator.
TEST_F(CsvTest, QuotesEveryCellASpreadsheetMaySplitAtInEverySeparator) {
    for (const char separator : {',', ';', '\t'}) {
        const int fd = ::open(Path("out.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        {
            CsvWriter writer(fd, separator);
            for (const char* cell : {"a;b", "tab\there", "c,d", "plain"}) writer.Cell(cell);
            writer.EndRow();
            writer.Flush();
        }
        ::close(fd);
        const std::string s(1, separator);
        EXPECT_EQ(ReadBytes(Path("out.csv")), "\"a;b\"" + s + "\"tab\there\"" + s + "\"c,d\"" + s + "plain\r\n");
        // Read back, the separator recognised from the first row.
        const auto rows = ReadAll(ReadBytes(Path("out.csv")));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"a;b", "tab\there", "c,d", "plain"}));
    }
}

TEST_F(CsvTest, ReadsWhatSpreadsheetsAndEditorsWrite) {
    // A byte order mark, LF and CR LF line ends, empty lines, no end at the
    // end, an empty last cell, a quote inside an unquoted cell.
    const auto rows = ReadAll(
        "\xEF\xBB\xBF"
        "a,b\n\r\n\nc,\"d\"\r\ne,\n5 \"pulgadas\",x");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(rows[1].lines.front(), 4);
    EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"e", ""}));
    EXPECT_EQ(rows[3].cells, (std::vector<std::string>{"5 \"pulgadas\"", "x"}));
    EXPECT_EQ(rows[3].lines.front(), 6);
}

TEST_F(CsvTest, BadQuotingIsReportedWhereItIsAndReadingGoesOn) {
    const auto rows = ReadAll("a,\"b\"x,c\nd,e\nf,\"never closed\ng,h\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].result, CsvReader::Result::Malformed);
    EXPECT_EQ(rows[0].problemPlace.line, 1);
    EXPECT_EQ(rows[0].problemPlace.column, 2);
    EXPECT_EQ(rows[0].problem, "hay texto después de las comillas que cierran la celda");
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(rows[2].result, CsvReader::Result::Malformed);
    EXPECT_EQ(rows[2].problemPlace.line, 3);
    EXPECT_EQ(rows[2].problemPlace.column, 2);
    EXPECT_EQ(rows[2].problem, "comillas sin cerrar");
}

TEST_F(CsvTest, CellsAndLineEndsAcrossTheReadBuffer) {
    // The reader takes 1 MiB at a time: put a quoted cell, a doubled quote
    // and a CR LF right on the edges.
    for (std::size_t shift : {0u, 1u, 2u, 3u}) {
        std::string text(1 << 20, 'x');
        text.resize((1 << 20) - 4 + shift);
        const std::string tail = ",\"q\"\"uoted\r\nline\"\r\nlast,row\r\n";
        const auto rows = ReadAll(text + tail);
        ASSERT_EQ(rows.size(), 2u) << shift;
        EXPECT_EQ(rows[0].cells.size(), 2u);
        EXPECT_EQ(rows[0].cells[0].size(), text.size());
        EXPECT_EQ(rows[0].cells[1], "q\"uoted\r\nline");
        EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"last", "row"}));
        EXPECT_EQ(rows[1].lines.front(), 3);
    }
}

// A record's texts go to the file by a way of their own when they are ASCII
// and need no quotes; any other goes through its UTF-8 as a text cell. Both
// ways must write the same bytes, in every dialect, across the writer's
// buffer: a sheet of record texts against the same texts as UTF-8 cells.
TEST_F(CsvTest, RecordTextsAreWrittenAsTheirUtf8Cells) {
    const std::vector<std::string> texts = {"Ana Pereira 0",
                                            "",
                                            "Mu\xF1oz",
                                            "Calle 8, esq. Rivera",
                                            "a;b",
                                            "tab\there",
                                            "dijo \"hola\"",
                                            "\x80 \xE9t\xE9",
                                            "line\r\nend",
                                            "1/1/1950",
                                            "a text of forty characters with no quote"};
    const auto written = [&](bool asRecord, char separator) {
        const int fd = ::open(Path("out.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        {
            CsvSheetWriter sheet(fd, CsvDialect{separator, '.'});
            std::string utf8;
            // Some 3 MB: the buffer fills and is written several times.
            for (int row = 0; row < 20000; ++row) {
                for (const std::string& text : texts) {
                    if (asRecord) {
                        sheet.Windows1252Text(text);
                    } else {
                        utf8.clear();
                        AppendUtf8(text, utf8);
                        sheet.Text(utf8);
                    }
                }
                sheet.EndRow();
            }
            sheet.Finish();
        }
        ::close(fd);
        return ReadBytes(Path("out.csv"));
    };
    for (const char separator : {',', ';', '\t'}) {
        const std::string asRecord = written(true, separator);
        const std::string asText = written(false, separator);
        ASSERT_EQ(asRecord.size(), asText.size()) << separator;
        const auto at = static_cast<std::size_t>(std::mismatch(asRecord.begin(), asRecord.end(), asText.begin()).first -
                                                 asRecord.begin());
        EXPECT_EQ(at, asRecord.size()) << separator << ": «" << asRecord.substr(at, 40) << "» written, «"
                                       << asText.substr(at, 40) << "» as a text cell";
        const std::string s(1, separator);
        const std::string firstRow = "Ana Pereira 0" + s + s + "Muñoz" + s + "\"Calle 8, esq. Rivera\"" + s +
                                     "\"a;b\"" + s + "\"tab\there\"" + s + "\"dijo \"\"hola\"\"\"" + s + "€ été" + s +
                                     "\"line\r\nend\"" + s + "1/1/1950" + s +
                                     "a text of forty characters with no quote\r\n";
        EXPECT_EQ(asRecord.substr(0, firstRow.size()), firstRow) << separator;
    }
}

// The disk is started on the file every few megabytes while it is written
// (a hint only: the bytes are the same, the sync at the end is what counts).
TEST_F(CsvTest, StartsTheDiskOnLargeFilesAsTheyAreWritten) {
    struct CountingWriteback : FileSystem {
        int calls = 0;
        int StartWriteback(int fd, off_t offset, off_t length) override {
            ++calls;
            return FileSystem::StartWriteback(fd, offset, length);
        }
    } fs;
    ScopedFileSystem scoped(fs);
    const std::string cell(1000, 'x');
    const int fd = ::open(Path("out.csv").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    {
        CsvWriter writer(fd);
        for (int row = 0; row < 20000; ++row) {  // some 20 MB
            writer.Cell(cell);
            writer.EndRow();
        }
        writer.Flush();
    }
    ::close(fd);
    EXPECT_GE(fs.calls, 2);
    EXPECT_EQ(ReadBytes(Path("out.csv")).size(), 20000u * 1002);
}

}  // namespace

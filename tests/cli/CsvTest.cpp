// The CSV reader and writer: quoting, line ends, line numbers, bad input.
#include <fcntl.h>
#include <unistd.h>
#include "CliFixture.h"
#include "sheets/csv/Csv.h"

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

}  // namespace

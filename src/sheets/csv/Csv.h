#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include "data/ByteBuffer.h"

// Separated values as spreadsheets write and read them (RFC 4180, with ","
// ";" or a tab between cells), on a file descriptor, through the file-system
// seam. Cells are bytes; the caller decides their encoding.

// Writes rows through a large buffer; rows end in CR LF. A failed write
// throws EInOutError with the old run time's code ("Disk full" ...).
class CsvWriter {
public:
    explicit CsvWriter(int fd, char separator = ',');
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // A cell, in quotes (inner quotes doubled) when it holds anything a
    // spreadsheet may split at or take apart: a comma, a semicolon, a tab
    // (whatever this file's separator), a quote or a line break.
    void Cell(std::string_view text);
    // The cell as Cell would write it when `text` is all ASCII and needs no
    // quotes (true); otherwise nothing is written (false).
    bool PlainAsciiCell(std::string_view text);
    // A cell known to need no quotes (a number).
    void PlainCell(std::string_view text) {
        StartCell();
        Append(text.data(), text.size());
    }
    void EndRow() {
        Append("\r\n", 2);
        rowStarted_ = false;
    }
    // Writes what waits; the writer also does so whenever its buffer fills.
    void Flush();

private:
    void StartCell() {
        if (rowStarted_) Append(&separator_, 1);
        rowStarted_ = true;
    }
    void Append(const char* bytes, std::size_t size) {
        if (size <= buffer_.size() - used_) {
            // An empty cell may come without any bytes at all (a null pointer).
            if (size > 0) std::memcpy(buffer_.data() + used_, bytes, size);
            used_ += size;
            return;
        }
        AppendAcrossFlush(bytes, size);
    }
    void AppendAcrossFlush(const char* bytes, std::size_t size);

    int fd_;
    char separator_;
    ByteBuffer buffer_;
    std::size_t used_ = 0;
    bool rowStarted_ = false;
    std::size_t written_ = 0;
    std::size_t writtenBack_ = 0;  // written_ at the last writeback started
};

// A place in the input: the line (from 1) where a cell or row starts and the
// cell's column (from 1).
struct CsvPlace {
    long line = 0;
    int column = 0;
};

// Reads rows one at a time through a large buffer. A UTF-8 byte order mark
// at the start is skipped (Utf8Mark() tells it was there); a file in UTF-16
// is not read at all (Utf16() tells, and Next() gives End); empty lines are
// skipped; rows may end in CR LF,
// LF or CR; a quoted cell may hold line breaks. A quote inside a cell that
// does not start with one is taken as it is. A failed read throws EInOutError.
class CsvReader {
public:
    enum class Result { Row, End, Malformed };

    // Without a separator, the first row's tells it: the first ",", ";" or
    // tab outside quotes on the first line (a "," when there is none).
    explicit CsvReader(int fd, char separator = 0);
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next row. Malformed: a quote left open (the rest of the input is
    // in that cell), or text after a closing quote; problem() tells where
    // and why, and the reader goes on at the next line.
    Result Next();

    std::size_t CellCount() const { return count_; }
    std::string_view Cell(std::size_t i) const { return cells_[i]; }
    long CellLine(std::size_t i) const { return cellLines_[i]; }
    long RowLine() const { return rowLine_; }
    const CsvPlace& ProblemPlace() const { return problemPlace_; }
    const std::string& Problem() const { return problem_; }
    char Separator() const { return separator_; }
    bool Utf8Mark() const { return utf8Mark_; }
    bool Utf16() const { return utf16_; }
    // The file's first bytes (up to 512), once Next() was called: what tells
    // a file of another format.
    std::string_view FirstBytes() const { return firstBytes_; }

private:
    bool Fill();
    bool AtEnd();
    void SkipToNextLine();
    std::string& StartCell();
    void Start();

    int fd_;
    char separator_;
    bool utf8Mark_ = false;
    bool utf16_ = false;
    std::string firstBytes_;
    ByteBuffer buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool eof_ = false;
    bool started_ = false;
    long line_ = 1;
    long rowLine_ = 1;
    // Kept from row to row, so that reading allocates nothing once warm.
    std::vector<std::string> cells_;
    std::vector<long> cellLines_;
    std::size_t count_ = 0;
    CsvPlace problemPlace_;
    std::string problem_;
};

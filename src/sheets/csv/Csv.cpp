/*
 * Writes and reads separated values through one large buffer for each object. The writer puts a
 * separator before each cell but a row's first, quotes the cells that need it and sends the buffer
 * out when it is full or on Flush; what waits at the end needs that last Flush. The reader's first
 * Next inspects the start of the input for its encoding and separator, then each call takes one
 * row apart. Cells, quotes and line breaks may lie across two buffers, so the reader asks AtEnd,
 * which refills, before it looks at a byte.
 */
#include "sheets/csv/Csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include "data/Errors.h"
#include "data/RecordFile.h"
#include "data/FileSystem.h"

namespace {

constexpr std::size_t BufferSize = 1 << 20;
constexpr std::size_t WritebackStep = 8 << 20;

// What a byte asks of a cell that holds it.
constexpr std::uint8_t NeedsQuotes = 1;  // a separator of any dialect, a quote, a line break
constexpr std::uint8_t NotAscii = 2;
// Built at compile time and indexed by byte. The writer ORs the entries of a cell's bytes
// together, so one pass tells both whether it needs quotes and whether it leaves ASCII.
constexpr std::array<std::uint8_t, 256> KindOf = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (unsigned char c : {',', ';', '\t', '"', '\r', '\n'}) kinds[c] = NeedsQuotes;
    for (int c = 0x80; c < 256; ++c) kinds[static_cast<std::size_t>(c)] = NotAscii;
    return kinds;
}();

}  // namespace

CsvWriter::CsvWriter(int fd, char separator) : fd_(fd), separator_(separator), buffer_(BufferSize) {}

void CsvWriter::AppendAcrossFlush(const char* bytes, std::size_t size) {
    while (size > 0) {
        // Flush either empties the buffer or throws, so each turn makes room, and a cell larger
        // than the buffer goes out in pieces.
        if (used_ == buffer_.size()) Flush();
        const std::size_t part = std::min(size, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes, part);
        used_ += part;
        bytes += part;
        size -= part;
    }
}

void CsvWriter::Cell(std::string_view text) {
    StartCell();
    std::uint8_t kinds = 0;
    for (char c : text) kinds |= KindOf[static_cast<unsigned char>(c)];
    // Bytes outside ASCII alone do not call for quotes.
    if (!(kinds & NeedsQuotes)) {
        Append(text.data(), text.size());
        return;
    }
    Append("\"", 1);
    for (std::size_t start = 0;;) {
        const std::size_t quote = text.find('"', start);
        if (quote == std::string_view::npos) {
            Append(text.data() + start, text.size() - start);
            break;
        }
        // Copies up to and including the quote, then adds a second one: a"b is written as "a""b".
        Append(text.data() + start, quote + 1 - start);
        Append("\"", 1);
        start = quote + 1;
    }
    Append("\"", 1);
}

bool CsvWriter::PlainAsciiCell(std::string_view text) {
    std::uint8_t kinds = 0;
    for (char c : text) kinds |= KindOf[static_cast<unsigned char>(c)];
    // Decided before StartCell, so a refusal leaves no separator behind and the caller can still
    // pass the cell to Cell.
    if (kinds != 0) return false;
    StartCell();
    Append(text.data(), text.size());
    return true;
}

void CsvWriter::Flush() {
    FileSystem& fs = CurrentFileSystem();
    std::size_t done = 0;
    while (done < used_) {
        // A write may take only part of the bytes; the loop goes on from where it stopped.
        const ssize_t wrote = fs.Write(fd_, buffer_.data() + done, used_ - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // The waiting bytes are dropped before the throw, so a later Flush does not write them
            // again. A write of zero bytes sets no errno, hence the fixed code.
            used_ = 0;
            throw EInOutError(wrote < 0 ? InOutCodeFor(errno) : 101);
        }
        done += static_cast<std::size_t>(wrote);
    }
    used_ = 0;
    // The disk starts on each few megabytes while the next are formed, so
    // the sync before the file takes its name waits for little more than the
    // last of them. Only a hint (a pipe or a terminal refuses it): the sync
    // is what counts.
    written_ += done;
    if (written_ - writtenBack_ >= WritebackStep) {
        fs.StartWriteback(fd_, 0, 0);
        writtenBack_ = written_;
    }
}

CsvReader::CsvReader(int fd, char separator) : fd_(fd), separator_(separator), buffer_(BufferSize) {}

bool CsvReader::Fill() {
    // Once the end was seen, the descriptor is not read again, even if a terminal could give more.
    if (eof_) return false;
    for (;;) {
        const ssize_t got = CurrentFileSystem().Read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EInOutError(InOutCodeFor(errno));
        // The new bytes replace the old ones, so this must be called only when all of them were
        // used. At the end both position_ and length_ are 0, and AtEnd stays true.
        position_ = 0;
        length_ = static_cast<std::size_t>(got);
        eof_ = got == 0;
        return !eof_;
    }
}

// May refill the buffer: pointers into it taken before this call must be taken again.
bool CsvReader::AtEnd() { return position_ == length_ && !Fill(); }

void CsvReader::SkipToNextLine() {
    while (!AtEnd()) {
        const char c = buffer_[position_++];
        if (c == '\n') {
            ++line_;
            return;
        }
        if (c == '\r') {
            ++line_;
            // The LF of a CR LF may be the first byte of the next buffer, so AtEnd comes before
            // the look.
            if (!AtEnd() && buffer_[position_] == '\n') ++position_;
            return;
        }
    }
}

std::string& CsvReader::StartCell() {
    // Grows both vectors together and only when a row has more cells than any before it; otherwise
    // the old string is cleared and its memory used again.
    if (count_ == cells_.size()) {
        cells_.emplace_back();
        cellLines_.push_back(0);
    }
    cellLines_[count_] = line_;
    std::string& cell = cells_[count_++];
    cell.clear();
    return cell;
}

void CsvReader::Start() {
    started_ = true;
    if (AtEnd()) {
        // Even an empty input leaves a separator for Separator() to tell.
        if (!separator_) separator_ = ',';
        return;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    firstBytes_.assign(buffer_.data(), std::min<std::size_t>(length_, 512));
    // UTF-16 has a byte order mark, or a zero byte beside every letter of the
    // header; neither ever starts a file of text in UTF-8 or Windows-1252.
    if (length_ >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) || byte(0) == 0 ||
                         byte(1) == 0)) {
        utf16_ = true;
        return;
    }
    if (length_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
        position_ = 3;
        utf8Mark_ = true;
    }
    // A separator given by the caller is kept; the search below is for when there was none.
    if (separator_) return;
    separator_ = ',';
    bool quoted = false;
    // A doubled quote flips `quoted` twice and so changes nothing. In "a,b";c the comma is inside
    // quotes and the semicolon is chosen.
    for (std::size_t i = position_; i < length_; ++i) {
        const char c = buffer_[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        if (c == ',' || c == ';' || c == '\t') {
            separator_ = c;
            break;
        }
    }
}

CsvReader::Result CsvReader::Next() {
    count_ = 0;
    if (!started_) Start();
    if (utf16_) return Result::End;
    // Empty lines hold no row.
    for (;;) {
        if (AtEnd()) return Result::End;
        const char c = buffer_[position_];
        if (c != '\r' && c != '\n') break;
        SkipToNextLine();
    }
    // Set after the empty lines are skipped, so it is the line where the row itself starts.
    rowLine_ = line_;
    auto malformed = [&](long line, std::string why) {
        // StartCell has already counted the cell at fault, so count_ is its column from 1.
        problemPlace_ = CsvPlace{line, static_cast<int>(count_)};
        problem_ = std::move(why);
        SkipToNextLine();
        return Result::Malformed;
    };
    for (;;) {
        std::string& cell = StartCell();
        const long cellLine = line_;
        if (!AtEnd() && buffer_[position_] == '"') {
            ++position_;
            for (;;) {
                // Told with the line where the cell starts, since the end of the input says
                // nothing of where the quote was opened.
                if (AtEnd()) return malformed(cellLine, "comillas sin cerrar");
                const char* start = buffer_.data() + position_;
                const char* end = buffer_.data() + length_;
                const char* quote =
                    static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(end - start)));
                const char* stop = quote ? quote : end;
                // Counts by LF, so a CR LF inside the quotes is one line.
                line_ += std::count(start, stop, '\n');
                cell.append(start, static_cast<std::size_t>(stop - start));
                position_ = static_cast<std::size_t>(stop - buffer_.data());
                // No quote in this buffer: the cell goes on, and AtEnd above brings the next one.
                if (!quote) continue;
                ++position_;  // the quote
                // The second quote of a pair may be in the next buffer, which AtEnd fetches first.
                if (!AtEnd() && buffer_[position_] == '"') {
                    cell.push_back('"');  // a doubled quote
                    ++position_;
                    continue;
                }
                break;  // the closing quote
            }
            if (!AtEnd()) {
                const char c = buffer_[position_];
                if (c != separator_ && c != '\r' && c != '\n')
                    return malformed(line_, "hay texto después de las comillas que cierran la celda");
            }
        } else {
            for (;;) {
                if (AtEnd()) break;
                const char* start = buffer_.data() + position_;
                const char* end = buffer_.data() + length_;
                const char* p = start;
                const char separator = separator_;
                while (p < end && *p != separator && *p != '\r' && *p != '\n') ++p;
                cell.append(start, static_cast<std::size_t>(p - start));
                position_ = static_cast<std::size_t>(p - buffer_.data());
                // Stopping at the buffer's end is not the end of the cell; the next turn refills
                // and appends to it.
                if (p < end) break;
            }
        }
        // A last row without a line break still counts as a row.
        if (AtEnd()) return Result::Row;
        const char c = buffer_[position_];
        if (c == separator_) {
            // Another cell follows even when nothing else does: "a," ends as two cells, the second
            // empty.
            ++position_;
            continue;
        }
        SkipToNextLine();  // the row's line break
        return Result::Row;
    }
}

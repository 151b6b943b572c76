#pragma once
#include <string>
#include <string_view>

// The decimal mark of a number cell read from a CSV file or a text cell of a
// spreadsheet. A number is never read with a mark it might not have been
// written with: "1.234,50" (a thousands mark), and "7.125" where "." may be a
// thousands mark, are refused rather than guessed.
enum class MarkKind {
    None,            // no "." or ",": 160, -5, 1e2
    Decimal,         // one mark that can only be decimal: 12.5, 0,125, 1.5E-2
    MaybeThousands,  // one mark followed by three digits: 7.125, 45,125
    Thousands,       // both marks, or one mark twice: 1.234,50, 1.234.567
};

struct MarkReading {
    MarkKind kind = MarkKind::None;
    char mark = 0;  // the "." or "," of Decimal and MaybeThousands
};

// What the blank-trimmed `text` holds.
MarkReading ClassifyMarks(std::string_view text);

// Reads `text` with `decimal` as its decimal mark ("." or ","; 0 when the
// file's mark is not known, and then only an unambiguous mark is read).
// On success `normalized` is the text with a decimal point, for the
// program's own number parser; otherwise `why` says what was refused and
// why, starting with the cell's text: "«7.125» puede ser ...".
bool ReadDecimalMark(std::string_view text, const MarkReading& reading, char decimal, std::string& normalized,
                     std::string& why);

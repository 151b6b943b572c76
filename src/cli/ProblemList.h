#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>
#include "sheets/CountOf.h"

// The problems found in a file to import, in the order of the file: the
// first 20 are kept to be told as FILE:PLACE: reason, the rest only counted.
class ProblemList {
public:
    static constexpr std::size_t Shown = 20;

    // `order` puts the problem in the file's order: row (from 0), then column.
    void Add(long row, std::size_t column, std::string place, std::string reason);
    // Another list's problems, merged in the file's order.
    void Merge(const ProblemList& other);
    long Count() const { return count_; }
    // Whether the list keeps no more lines: a later problem (in the file's
    // order) is only counted, and AddLater may take its place unwritten.
    bool Full() const { return kept_.size() >= Shown; }
    void AddLater() { ++count_; }

    // Writes the kept problems, each line made safe for a terminal, then
    // "y N problemas más" for the rest.
    void Write(std::ostream& err, const std::string& file) const;

private:
    struct Problem {
        long row;
        std::size_t column;
        std::string place;
        std::string reason;
    };
    std::vector<Problem> kept_;
    long count_ = 0;
};

/*
 * Keeps the earliest problems sorted by row and column, whatever order they arrive in, beside a
 * count of them all.
 */
#include "cli/ProblemList.h"

#include <algorithm>
#include <ostream>
#include "cli/TerminalText.h"

void ProblemList::Add(long row, std::size_t column, std::string place, std::string reason) {
    ++count_;
    const Problem problem{row, column, std::move(place), std::move(reason)};
    const auto before = [](const Problem& a, const Problem& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    const auto at = std::upper_bound(kept_.begin(), kept_.end(), problem, before);
    // A full list takes only a problem that sorts before its last: row 7 pushes out row 50, which
    // stays counted.
    if (at == kept_.end() && kept_.size() >= Shown) return;
    kept_.insert(at, problem);
    if (kept_.size() > Shown) kept_.pop_back();
}

void ProblemList::Merge(const ProblemList& other) {
    // Add counts only the kept problems, so the total is worked out first: 25 and 30 make 55,
    // where Add would reach 45.
    const long count = count_ + other.count_;
    for (const Problem& p : other.kept_) Add(p.row, p.column, p.place, p.reason);
    count_ = count;
}

void ProblemList::Write(std::ostream& err, const std::string& file) const {
    for (const Problem& p : kept_) err << TerminalText(file + ':' + p.place + ": " + p.reason) << '\n';
    const long more = count_ - static_cast<long>(kept_.size());
    if (more > 0) err << "y " << CountOf(more, "problema más", "problemas más") << '\n';
}

/*
 * Adds money amounts as whole cents in integer limbs, so nothing is rounded. AddPrinted takes an
 * amount as text and AddParts as units and cents; both end in AddLimbs, which adds the magnitude
 * to the positive or the negative sum by its sign. The two sums meet only when a result is asked
 * for: Text subtracts the smaller from the larger and puts the sign.
 */
#include "operations/ExactCents.h"

#include <stdexcept>

namespace {

// Two limbs below this and a carry stay under 2 × 10^18 + 1, which fits in 64 bits.
constexpr std::uint64_t LimbBase = 1'000'000'000'000'000'000ULL;  // 10^18
constexpr std::size_t LimbDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Starts at the most significant limb, the last one; it is right only while every limb is below
// LimbBase.
int Compare(const std::array<std::uint64_t, 4>& a, const std::array<std::uint64_t, 4>& b) {
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

}  // namespace

void ExactCents::AddLimbs(Limbs& sum, const Limbs& more) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const std::uint64_t limb = sum[i] + more[i] + carry;
        carry = limb >= LimbBase ? 1 : 0;
        sum[i] = limb - carry * LimbBase;
    }
    if (carry) throw std::overflow_error("sum of cents beyond 72 digits");
}

void ExactCents::AddDigits(Limbs& sum, std::string_view digits) {
    Limbs value{};
    std::size_t limb = 0;
    // From the right, 18 digits a limb.
    for (std::size_t end = digits.size(); end > 0 && limb < value.size(); ++limb) {
        const std::size_t begin = end > LimbDigits ? end - LimbDigits : 0;
        std::uint64_t v = 0;
        for (std::size_t i = begin; i < end; ++i) v = v * 10 + static_cast<std::uint64_t>(digits[i] - '0');
        value[limb] = v;
        end = begin;
    }
    AddLimbs(sum, value);
}

// Every check comes before the only addition, so a refused text changes nothing. "-1234.56" adds
// 123456 to negative_; the shortest form accepted is like "0.05".
bool ExactCents::AddPrinted(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // digits "." d d
    if (text.size() < 4 || text[text.size() - 3] != '.') return false;
    const std::string_view whole = text.substr(0, text.size() - 3);
    const std::string_view cents = text.substr(text.size() - 2);
    for (char c : whole)
        if (!IsDigit(c)) return false;
    if (!IsDigit(cents[0]) || !IsDigit(cents[1])) return false;
    // 36 integer digits is the longest fixed form; more would not be a sheet's.
    if (whole.size() > 36) return false;
    char digits[40];  // at most 36 + 2, no allocation: a payroll adds millions
    whole.copy(digits, whole.size());
    digits[whole.size()] = cents[0];
    digits[whole.size() + 1] = cents[1];
    AddDigits(negative ? negative_ : positive_, std::string_view(digits, whole.size() + 2));
    return true;
}

void ExactCents::AddParts(const MoneyParts& amount) {
    // units × 100 + cents: units are at most 10^18, so the cents fill the
    // first limb and leave at most 100 in the second.
    constexpr std::uint64_t Split = LimbBase / 100;
    // Split is 10^16 units, one full limb of cents. 20,000,000,000,000,003 units and 45 cents give
    // limbs 345 and 2, that is 2 × 10^18 + 345 cents.
    const Limbs value{(amount.units % Split) * 100 + amount.cents, amount.units / Split, 0, 0};
    AddLimbs(amount.negative ? negative_ : positive_, value);
}

void ExactCents::Add(const ExactCents& other) {
    AddLimbs(positive_, other.positive_);
    AddLimbs(negative_, other.negative_);
}

bool ExactCents::IsZero() const { return Compare(positive_, negative_) == 0; }

// Compares the net amounts, not the limbs: 7.00 with -2.00 equals a single 5.00.
bool operator==(const ExactCents& a, const ExactCents& b) { return a.Text() == b.Text(); }

std::string ExactCents::Text(char decimal) const {
    const int order = Compare(positive_, negative_);
    // Taking the smaller from the larger leaves no borrow after the last limb. Equal sums count as
    // positive, so zero gets no "-".
    const Limbs& big = order >= 0 ? positive_ : negative_;
    const Limbs& small = order >= 0 ? negative_ : positive_;
    Limbs difference{};
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < big.size(); ++i) {
        const std::uint64_t take = small[i] + borrow;
        borrow = big[i] < take ? 1 : 0;
        difference[i] = big[i] + borrow * LimbBase - take;
    }
    std::string digits;
    bool leading = true;
    for (std::size_t i = difference.size(); i-- > 0;) {
        if (leading && difference[i] == 0) continue;
        std::string limb = std::to_string(difference[i]);
        // Limbs below the first one written need their zeros: limbs 5 and 1 are "1" followed by
        // "000000000000000005".
        if (!leading) limb.insert(0, LimbDigits - limb.size(), '0');
        digits += limb;
        leading = false;
    }
    // Guarantees a digit before the mark: 5 cents become "005" and then "0.05", and zero, which
    // wrote no digits, "0.00".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, 1, decimal);
    return (order < 0 ? "-" : "") + digits;
}

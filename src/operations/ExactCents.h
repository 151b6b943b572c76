#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "data/MoneyText.h"

// A sum of amounts to the cent, kept exactly in decimal: each amount comes
// in as the text a pay sheet prints ("-1234.56"), never as a binary value,
// so adding the printed sheets by hand gives the same total to the cent.
//
// Invariant: positive_ and negative_ hold the sums of the magnitudes of the
// positive and of the negative amounts, in cents, as little-endian limbs of
// 18 decimal digits. Four limbs (72 digits) hold 2^63 amounts of the largest
// fixed-form printed amount (below 10^38 cents) with room to spare.
class ExactCents {
public:
    // Adds a printed amount: an optional "-", digits, "." and exactly two
    // digits, no blanks. False (nothing added) for any other text, as the
    // exponent form of amounts of 10^36 and more, or "NAN" and "INF".
    bool AddPrinted(std::string_view text);
    // Adds the amount whose printed text `amount` is the parts of: the same
    // as AddPrinted of that text, without writing it.
    void AddParts(const MoneyParts& amount);
    void Add(const ExactCents& other);

    // The sum as the sheets write amounts: "-", digits (no grouping), "."
    // and two decimals; `decimal` is the mark written instead of ".".
    std::string Text(char decimal = '.') const;
    bool IsZero() const;

    friend bool operator==(const ExactCents&, const ExactCents&);

private:
    using Limbs = std::array<std::uint64_t, 4>;
    static void AddDigits(Limbs& sum, std::string_view digits);
    static void AddLimbs(Limbs& sum, const Limbs& more);
    Limbs positive_{};
    Limbs negative_{};
};

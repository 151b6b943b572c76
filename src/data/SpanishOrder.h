#pragma once
#include <string>
#include <string_view>

// Texts of the records (Windows-1252 bytes) in Spanish alphabetical order,
// as the list window sorts its columns: case and accents do not count
// (á as a, Ç as c), ñ comes after n and before o, runs of blanks count as
// one blank and those at the ends not at all; blanks and signs come before
// digits, digits before letters. Texts equal so far are ordered by their
// bytes (unaccented before accented), so the order is total.

// The key of `text`, appended to `out`: keys compare as their texts do by
// the first rule (plain byte comparison).
void AppendSpanishKey(std::string_view text, std::string& out);
// <0, 0, >0 as `a` comes before, with, or after `b`, by both rules.
int CompareSpanish(std::string_view a, std::string_view b);

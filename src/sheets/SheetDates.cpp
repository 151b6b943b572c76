/*
 * Turns the dates of spreadsheet files into dd/mm/yyyy text and tells from a cell's number format
 * whether its number is a date at all. A serial becomes a count of days from 1970-01-01, then a
 * civil date, then text; an ISO date is checked field by field and goes straight to the same
 * formatter. That formatter is the last gate of both paths, refusing years outside 1 to 9999.
 * Nothing is kept between calls, and a false result leaves the text untouched.
 */
#include "sheets/SheetDates.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of its year and the
    // month lengths before it stay fixed. For 1900-01-01, z = -25567 becomes 693901: era 4, day
    // 109513 of it, year 299 of it, day 306 of the March year, so January 1.
    z += 719468;
    // Division truncates toward zero, so a negative z is lowered first to round down and keep doe
    // within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year too early.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0; from there each five months hold 153 days.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March year but belong to the next civil one: 1899 becomes
    // 1900 in the example above.
    if (m <= 2) ++y;
}

bool Format(long long y, unsigned m, unsigned d, std::string& text) {
    if (y < 1 || y > 9999) return false;
    char out[32];
    std::snprintf(out, sizeof out, "%02u/%02u/%04lld", d, m, y);
    text = out;
    return true;
}

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
    // On a false return `value` may be unset or hold only part of the number.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

FormatShows XlsxFormatShows(unsigned id, std::string_view code) {
    if (code.empty()) {
        // The built-in formats: 14 to 17 dates, 18 to 21 and 45 to 47
        // times, 22 both; 27 to 36 and 50 to 58 the East Asian dates.
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
            return FormatShows::Date;
        if ((id >= 18 && id <= 22) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) return FormatShows::DateAndTime;
        return FormatShows::Number;
    }
    // Letters outside quotes, escapes and [brackets] (colours, locales,
    // conditions; but [h], [m], [s] are elapsed times).
    bool date = false;
    bool time = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote or bracket ends the scan; what was found before it still decides.
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the character after the mark, so the d in "\d" is not taken for a day.
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' || inside[0] == 'M' ||
                                    inside[0] == 's' || inside[0] == 'S'))
                time = true;
            i = close;
        } else if (c == ';') {
            break;  // the format of positive numbers says it
        } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y' || c == 'm' || c == 'M') {
            date = true;
        } else if (c == 'h' || c == 'H' || c == 's' || c == 'S') {
            time = true;
        } else if ((c == 'e' || c == 'E') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            return FormatShows::Number;  // 0.00E+00
        }
    }
    // Time wins because "m" was counted as a date letter above: "mm:ss" sets both flags.
    if (time) return FormatShows::DateAndTime;
    return date ? FormatShows::Date : FormatShows::Number;
}

bool SerialDate(double serial, bool from1904, std::string& text) {
    // NaN and infinities go first, as the cast below needs a finite number. The upper bound is the
    // day after 31/12/9999 in the 1900 system; in the 1904 system the last serials under it pass
    // 9999 and Format refuses them.
    if (!std::isfinite(serial) || serial < (from1904 ? 0 : 1) || serial >= 2958466) return false;
    const auto days = static_cast<long long>(std::floor(serial));
    // Day 60 has no civil date to compute, so it is written directly. It also shifts the later
    // serials by one: 59 gives -25509, 28 February, and 61 gives -25508, 1 March.
    if (!from1904 && days == 60) return Format(1900, 2, 29, text);
    // Days from 1970-01-01 of day 0 of the serial.
    const long long epoch = from1904 ? -24107 : (days < 60 ? -25568 : -25569);
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(epoch + days, y, m, d);
    return Format(y, m, d, text);
}

bool IsoDate(std::string_view iso, std::string& text, bool& timeOfDay) {
    unsigned y = 0;
    unsigned m = 0;
    unsigned d = 0;
    // The length test comes first, since the fixed positions after it are read unchecked.
    if (iso.size() < 10 || !Digits(iso, 0, 4, y) || iso[4] != '-' || !Digits(iso, 5, 2, m) || iso[7] != '-' ||
        !Digits(iso, 8, 2, d))
        return false;
    static constexpr unsigned Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes Lengths. Year 0000 passes here and is refused by
    // Format.
    if (m < 1 || m > 12 || d < 1 || d > Lengths[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0)) return false;
    timeOfDay = false;
    std::string_view rest = iso.substr(10);
    if (!rest.empty()) {
        if (rest[0] != 'T') return false;
        rest.remove_prefix(1);
        if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
        // A digit from 1 to 9 means a time other than midnight: "00:00:00.000" leaves the flag
        // false, "00:00:01" sets it.
        for (const char c : rest) {
            if (c >= '1' && c <= '9')
                timeOfDay = true;
            else if (c != '0' && c != ':' && c != '.')
                return false;
        }
    }
    return Format(y, m, d, text);
}

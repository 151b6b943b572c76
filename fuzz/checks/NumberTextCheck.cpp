#include "checks/FuzzChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "checks/CheckSupport.h"
#include "data/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a text that parsed: blanks, sign, mantissa, exponent.
struct NumberParts {
    bool negative = false;
    std::string mantissa;  // digits and the point, as typed
    int mantissaDigits = 0;
    int fractionDigits = 0;
    std::string exponentText;  // sign and digits, leading zeros dropped
    int exponentDigits = 0;    // significant digits of the exponent
    long exponent = 0;         // valid while exponentDigits <= 6
};

NumberParts SplitParsed(std::string_view text) {
    NumberParts parts;
    std::size_t i = text.find_first_not_of(' ');
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) parts.negative = text[i++] == '-';
    bool inFraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        parts.mantissa += text[i];
        if (text[i] == '.') {
            inFraction = true;
        } else {
            ++parts.mantissaDigits;
            parts.fractionDigits += inFraction;
        }
    }
    if (i < text.size()) {
        ++i;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') negativeExponent = text[i++] == '-';
        while (i + 1 < text.size() && text[i] == '0') ++i;
        for (; i < text.size(); ++i) {
            ++parts.exponentDigits;
            if (parts.exponentDigits <= 6) parts.exponent = parts.exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) parts.exponent = -parts.exponent;
        parts.exponentText = std::to_string(parts.exponent);
    }
    return parts;
}

// A text that parsed: its value against the nearest extended value to the
// decimal number it writes, where the power-of-ten tables reach.
std::string CheckParsedValue(std::string_view text, Extended value) {
    const NumberParts parts = SplitParsed(text);
    if (std::signbit(value) != parts.negative) return "sign of " + Show(value) + " for " + Quoted(text);
    if (std::isnan(value)) return "not a number for " + Quoted(text);
    if (parts.exponentDigits > 6 || parts.mantissaDigits > 1000) return {};
    const long p = parts.exponent - parts.fractionDigits;
    const Extended magnitude = std::fabs(value);
    if (p >= 5120 && !std::isinf(value)) return "10^" + std::to_string(p) + " must give infinity: " + Quoted(text);
    if (p <= -5120 && magnitude != 0) return "10^" + std::to_string(p) + " must give 0: " + Quoted(text);
    if (std::abs(p) >= 5120) return {};
    if (parts.mantissaDigits == 0) {
        if (magnitude != 0) return "no digits but " + Show(value) + ": " + Quoted(text);
        return {};
    }
    const std::string decimal = parts.mantissa + "e" + parts.exponentText;
    Extended nearest = 0;
    const auto [end, error] =
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), nearest, std::chars_format::general);
    if (error != std::errc() || end != decimal.data() + decimal.size() || nearest < 1e-4900L || nearest > 1e4900L)
        return {};
    // Up to a thousand digits taken one by one and three scalings: a few
    // units in the last place of the 64-bit significand, far below 1e-15.
    if (std::fabs(magnitude - nearest) > nearest * 1e-15L)
        return Quoted(text) + " gave " + Show(value) + ", nearest is " + Show(nearest);
    return {};
}

// A text that did not parse: the status points at a character that does not
// fit (or one past the end) and the value is the mantissa digits before it,
// as a whole number.
std::string CheckFailedValue(std::string_view text, Extended value, std::int32_t status) {
    const std::size_t at = static_cast<std::size_t>(status - 1);
    if (at < text.size() && IsDigit(text[at]))
        return "status " + std::to_string(status) + " points at a digit in " + Quoted(text);
    Extended digits = 0;
    for (std::size_t i = 0; i < at && text[i] != 'e' && text[i] != 'E'; ++i)
        if (IsDigit(text[i])) digits = digits * 10.0L + static_cast<Extended>(text[i] - '0');
    if (!(value == digits) || std::signbit(value))
        return "failed " + Quoted(text) + " gave " + Show(value) + ", digits read are " + Show(digits);
    return {};
}

// The formatted text: blanks, then the number in full, exactly as wide as
// asked or wider; and it reads back as the value rounded to the decimals.
std::string CheckFormatted(Extended x, int width, int decimals) {
    const std::string text = FormatNumber(x, width, decimals);
    const std::string where =
        " for " + Show(x) + " in (" + std::to_string(width) + ", " + std::to_string(decimals) + "): " + Quoted(text);
    const int w = std::min(width, 255);
    const std::size_t d = static_cast<std::size_t>(std::max(decimals, 0));
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "no number" + where;
    const std::string core = text.substr(start);
    if (text.size() != std::max<std::size_t>(core.size(), static_cast<std::size_t>(std::max(w, 0))))
        return "padding" + where;
    if (core.find(' ') != std::string::npos) return "blank inside" + where;
    if (std::isnan(x)) return core == "NAN" ? std::string() : "not-a-number text" + where;
    if (std::isinf(x)) return core == (x < 0 ? "-INF" : "+INF") ? std::string() : "infinity text" + where;

    const bool negative = core[0] == '-';
    if (negative != (x < 0)) return "sign" + where;
    const std::string digits = core.substr(negative ? 1 : 0);
    const Extended magnitude = std::fabs(x);
    Extended back = 0;
    if (ParseNumber(core, back) != 0) return "does not parse back" + where;

    if (magnitude >= 1e36L) {
        // d.ddddddddddddddddd E sign dddd
        const bool shaped = digits.size() == 25 && digits[0] >= '1' && digits[0] <= '9' && digits[1] == '.' &&
                            std::all_of(digits.begin() + 2, digits.begin() + 19, IsDigit) && digits[19] == 'E' &&
                            (digits[20] == '+' || digits[20] == '-') &&
                            std::all_of(digits.begin() + 21, digits.end(), IsDigit);
        if (!shaped) return "exponent form" + where;
        // 18 digits of the very largest values are above the largest extended.
        const bool beyondLargest = std::isinf(back) && magnitude > std::numeric_limits<Extended>::max() * (1 - 1e-16L);
        if (!beyondLargest && !(std::fabs(back - x) <= magnitude * 1e-16L))
            return "reads back as " + Show(back) + where;
        return {};
    }

    const std::size_t point = digits.find('.');
    const std::string integer = digits.substr(0, point);
    if (integer.empty() || integer.size() > 37 || (integer.size() > 1 && integer[0] == '0') ||
        !std::all_of(integer.begin(), integer.end(), IsDigit))
        return "integer digits" + where;
    if (d == 0 ? point != std::string::npos
               : point == std::string::npos || digits.size() - point - 1 != d ||
                     !std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(point) + 1, digits.end(), IsDigit))
        return "decimals" + where;
    // Rounding by the first dropped digit is off by half a unit at most; the
    // 18 digits and reading back add a few parts in 10^17.
    const Extended halfUnit = 0.5L * std::pow(10.0L, -static_cast<Extended>(d));
    const Extended allowed = halfUnit * (1 + 1e-15L) + 1e-16L * std::max(magnitude, std::fabs(back)) + 1e-17L;
    if (!(std::fabs(back - x) <= allowed)) return "reads back as " + Show(back) + where;
    return {};
}

}  // namespace

std::string CheckNumberText(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return {};
    const int width = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const int decimals = data[2] % 48 - 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    Extended value = -1;
    const std::int32_t status = ParseNumber(text, value);
    if (status < 0 || static_cast<std::size_t>(status) > text.size() + 1 || (status == 0 && text.empty()))
        return "status " + std::to_string(status) + " for " + Quoted(text);
    std::string problem = status == 0 ? CheckParsedValue(text, value) : CheckFailedValue(text, value, status);
    if (problem.empty()) problem = CheckFormatted(value, width, decimals);
    // The same format on a value made of the text's first ten bytes.
    if (problem.empty() && text.size() >= 10) problem = CheckFormatted(ExtendedFrom(data + 3), width, decimals);
    return problem;
}

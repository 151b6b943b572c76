#include "data/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Powers of ten as the extended values nearest to them.
struct PowerTables {
    std::array<Extended, 32> units;        // 10^0 .. 10^31
    std::array<Extended, 16> thirtyTwos;   // 10^0, 10^32 .. 10^480
    std::array<Extended, 10> fiveTwelves;  // 10^0, 10^512 .. 10^4608

    PowerTables() {
        auto power = [](int p) {
            const std::string text = "1e" + std::to_string(p);
            return std::strtold(text.c_str(), nullptr);
        };
        for (int i = 0; i < 32; ++i) units[i] = power(i);
        for (int i = 0; i < 16; ++i) thirtyTwos[i] = power(32 * i);
        for (int i = 0; i < 10; ++i) fiveTwelves[i] = power(512 * i);
    }
};

const PowerTables& Powers() {
    static const PowerTables tables;
    return tables;
}

constexpr int PowerLimit = 5120;

Extended ScaleByPowerOfTen(Extended v, int p) {
    const int magnitude = p < 0 ? -p : p;
    if (magnitude >= PowerLimit) return p > 0 ? std::numeric_limits<Extended>::infinity() : 0.0L;
    const PowerTables& t = Powers();
    const Extended factors[3] = {t.units[magnitude % 32], t.thirtyTwos[(magnitude / 32) % 16],
                                 t.fiveTwelves[magnitude / 512]};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && factors[i] == 1.0L) continue;
        v = p < 0 ? v / factors[i] : v * factors[i];
    }
    return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t ParseNumber(std::string_view text, Extended& value) {
    const std::size_t n = text.size();
    Extended v = 0.0L;
    // On failure the value is what the digits gave so far, as a whole number.
    auto fail = [&](std::size_t index) {
        value = v;
        return static_cast<std::int32_t>(index + 1);
    };
    if (n == 0) return fail(0);

    std::size_t i = 0;
    // An optional "+" or "-"; true for "-".
    auto takeSign = [&] {
        if (i >= n || (text[i] != '+' && text[i] != '-')) return false;
        return text[i++] == '-';
    };
    // Digits, each taken into v; returns how many.
    auto takeDigits = [&] {
        std::int64_t count = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++count) v = v * 10.0L + static_cast<Extended>(text[i] - '0');
        return count;
    };

    while (i < n && text[i] == ' ') ++i;
    const bool negative = takeSign();
    if (i >= n) return fail(n);

    takeDigits();
    std::int64_t fractionDigits = 0;
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n) return fail(n);
        fractionDigits = takeDigits();
    }
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        const bool negativeExponent = takeSign();
        if (i >= n) return fail(n);
        if (!IsDigit(text[i])) return fail(i);
        while (i < n && IsDigit(text[i])) {
            // Saturate where no count of fraction digits can bring the power
            // back within the tables: every larger exponent gives the same result.
            exponent =
                std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), static_cast<std::int64_t>(n) + PowerLimit);
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i < n) return fail(i);

    const std::int64_t power = std::clamp<std::int64_t>(exponent - fractionDigits, -PowerLimit, PowerLimit);
    v = ScaleByPowerOfTen(v, static_cast<int>(power));
    value = negative ? -v : v;
    return 0;
}

namespace {

// The decimal digits of a magnitude: integer part (no leading zeros, possibly
// empty) and fraction part.
struct DecimalDigits {
    std::string integer;
    std::string fraction;
};

// printf writes the locale's decimal point; keep only the digits around it.
DecimalDigits SplitAtPoint(const char* text) {
    DecimalDigits d;
    const char* p = text;
    while (IsDigit(*p)) d.integer += *p++;
    while (*p && !IsDigit(*p)) ++p;
    while (IsDigit(*p)) d.fraction += *p++;
    return d;
}

// The magnitude written to 18 significant digits (1 or more) or 17 decimals
// (below 1), as a fixed-point digit string. `magnitude` is below 10^36.
DecimalDigits ExpandMagnitude(Extended magnitude) {
    char buffer[128];
    if (magnitude < 1.0L) {
        std::snprintf(buffer, sizeof buffer, "%.17Lf", magnitude);
        DecimalDigits d = SplitAtPoint(buffer);
        d.integer.erase(0, d.integer.find_first_not_of('0'));
        return d;
    }
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
    const DecimalDigits mantissa = SplitAtPoint(buffer);  // "d" and 17 digits
    const char* e = buffer;
    while (*e && *e != 'e') ++e;
    const int exponent = std::atoi(e + 1);
    std::string digits = mantissa.integer + mantissa.fraction;  // 18 digits
    DecimalDigits d;
    if (exponent + 1 >= static_cast<int>(digits.size())) {
        d.integer = digits + std::string(exponent + 1 - digits.size(), '0');
    } else {
        d.integer = digits.substr(0, exponent + 1);
        d.fraction = digits.substr(exponent + 1);
    }
    return d;
}

// Adds one unit in the last place of a digit string; returns the carry out.
bool Increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

std::string PadLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Values of 10^36 and more are written in exponent form: the sign, one digit,
// ".", 17 digits, "E", the exponent's sign and four digits, for example
// "1.00000000000000000E+0036" (the decimals asked for do not apply).
std::string ExponentForm(Extended magnitude, bool negative) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
    const DecimalDigits mantissa = SplitAtPoint(buffer);
    const char* e = buffer;
    while (*e && *e != 'e') ++e;
    const int exponent = std::atoi(e + 1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%04d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return std::string(negative ? "-" : "") + mantissa.integer + "." + mantissa.fraction + exponentText;
}

}  // namespace

std::string FormatNumber(Extended value, int width, int decimals) {
    width = std::min(width, 255);
    decimals = std::max(decimals, 0);
    const bool negative = value < 0;
    const Extended magnitude = std::fabs(value);

    if (std::isnan(value)) return PadLeft("NAN", width);
    if (std::isinf(value)) return PadLeft(negative ? "-INF" : "+INF", width);
    if (magnitude >= 1e36L) return PadLeft(ExponentForm(magnitude, negative), width);

    DecimalDigits d = ExpandMagnitude(magnitude);
    const std::size_t kept = static_cast<std::size_t>(decimals);
    if (d.fraction.size() > kept) {
        const bool roundUp = d.fraction[kept] >= '5';
        d.fraction.resize(kept);
        if (roundUp) {
            std::string all = d.integer + d.fraction;
            if (Increment(all)) all.insert(0, 1, '1');
            d.integer = all.substr(0, all.size() - kept);
            d.fraction = all.substr(all.size() - kept);
        }
    } else {
        d.fraction.append(kept - d.fraction.size(), '0');
    }
    if (d.integer.empty()) d.integer = "0";

    std::string text = negative ? "-" : "";
    text += d.integer;
    if (decimals > 0) text += "." + d.fraction;
    return PadLeft(std::move(text), width);
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

bool IsNumberFieldText(std::string_view text) {
    const std::string_view trimmed = TrimBlanks(text);
    Extended value = 0;
    return trimmed.empty() || ParseNumber(trimmed, value) == 0;
}

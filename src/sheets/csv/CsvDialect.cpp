/*
 * Works out which characters separate cells and mark decimals, from the environment's locale and
 * then the options given, and turns option text into those characters and back for messages.
 */
#include "sheets/csv/CsvDialect.h"

#include <cstdlib>
#include <string_view>

CsvDialect LocaleDialect() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view name(value);
        // The third character is tested so that a longer language code that merely begins with
        // "es" does not count as Spanish.
        const bool spanish = name.size() >= 2 && name.substr(0, 2) == "es" &&
                             (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
        return spanish ? CsvDialect{';', ','} : CsvDialect{',', '.'};
    }
    return CsvDialect{};
}

std::optional<char> SeparatorNamed(const std::string& value) {
    if (value == "," || value == ";") return value[0];
    if (value == "tab" || value == "\t") return '\t';
    return std::nullopt;
}

std::optional<char> DecimalNamed(const std::string& value) {
    if (value == "." || value == ",") return value[0];
    return std::nullopt;
}

std::string SeparatorName(char separator) {
    if (separator == '\t') return "tabulador";
    return std::string("«") + separator + "»";
}

std::optional<CsvDialect> ChosenDialect(std::optional<char> separator, std::optional<char> decimal) {
    CsvDialect dialect = LocaleDialect();
    if (separator) {
        dialect.separator = *separator;
        if (*separator == ',' && !decimal) dialect.decimal = '.';
    }
    if (decimal) {
        dialect.decimal = *decimal;
        // Over an English locale, a decimal comma alone turns "," and "." into ";" and ",".
        if (*decimal == ',' && !separator && dialect.separator == ',') dialect.separator = ';';
    }
    // The adjustments above leave this clash only when both options were given as a comma.
    if (dialect.separator == ',' && dialect.decimal == ',') return std::nullopt;
    return dialect;
}

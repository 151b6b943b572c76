#pragma once
#include <optional>
#include <string>

// How a CSV file separates its cells and writes its decimals. Spreadsheets
// in Spanish write ";" between cells and a decimal comma; those in English,
// "," and a decimal point.
struct CsvDialect {
    char separator = ',';
    char decimal = '.';
};

// The dialect of the user's locale: the first of LC_ALL, LC_NUMERIC and LANG
// that is set decides; a Spanish one (es, es_UY, es_ES.UTF-8 ...) gives ";"
// and ",", any other (or none) "," and ".".
CsvDialect LocaleDialect();

// The locale's dialect with what --separador and --decimal change: a comma
// between cells brings the decimal point, a decimal comma brings ";" where
// the locale had ",". Nothing when both would be the comma.
std::optional<CsvDialect> ChosenDialect(std::optional<char> separator, std::optional<char> decimal);

// The option values: "," ";" or "tab" for a separator, "." or "," for a
// decimal mark; nullopt for anything else.
std::optional<char> SeparatorNamed(const std::string& value);
std::optional<char> DecimalNamed(const std::string& value);

// How a separator is called in messages: «,», «;», tabulador.
std::string SeparatorName(char separator);

#pragma once
#include <string>
#include <string_view>

// Dates as spreadsheets store them, turned into the one form a text field
// gets them in: dd/mm/aaaa, as the clerk types a date in the panel.

// What a number format shows of a number.
enum class FormatShows { Number, Date, DateAndTime };

// The kind of an .xlsx number format: built in (`id`, with `code` empty) or
// written out (`code`, as "dd/mm/yyyy" or "0.00").
FormatShows XlsxFormatShows(unsigned id, std::string_view code);

// The day of an .xlsx date serial: days since 1899-12-31 (with Lotus's 29
// February 1900, which spreadsheets keep), or since 1904-01-01 in a workbook
// of the 1904 system. False when it is no day from 01/01/1900 to 31/12/9999.
bool SerialDate(double serial, bool from1904, std::string& text);

// An ISO 8601 date, "1980-04-03" or "1980-04-03T00:00:00[.000][Z]", as dd/mm/aaaa;
// `timeOfDay` tells whether it has a time other than midnight. False when
// it is no such date.
bool IsoDate(std::string_view iso, std::string& text, bool& timeOfDay);

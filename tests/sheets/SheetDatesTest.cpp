// Dates as spreadsheets store them, read as the dd/mm/aaaa a text field gets.
#include <gtest/gtest.h>
#include "sheets/SheetDates.h"

namespace {

// The 1900 count holds a 29/02/1900 that never existed: 59 is 28/02, 60 the false leap day, 61 is
// 01/03. The 1904 count starts at 0 and lies 1462 days behind, so 29314 and 27852 are the same
// 03/04/1980. A fraction is the time of day and is dropped. Below 1, or past 31/12/9999, the 1900
// count has no date.
TEST(SheetDatesTest, SerialsCountFromTheSpreadsheetsDayZeroWithLotussLeapDay) {
    const struct {
        double serial;
        bool from1904;
        const char* date;  // nullptr: no date
    } cases[] = {
        {1, false, "01/01/1900"},       {59, false, "28/02/1900"},
        {60, false, "29/02/1900"},      {61, false, "01/03/1900"},
        {29314, false, "03/04/1980"},   {29314.75, false, "03/04/1980"},
        {2958465, false, "31/12/9999"}, {0, true, "01/01/1904"},
        {27852, true, "03/04/1980"},    {0, false, nullptr},
        {-3, false, nullptr},           {2958466, false, nullptr},
    };
    for (const auto& c : cases) {
        std::string text;
        const bool ok = SerialDate(c.serial, c.from1904, text);
        EXPECT_EQ(ok, c.date != nullptr) << c.serial;
        // After a refusal only the result is checked, not what is left in the text.
        if (c.date) EXPECT_EQ(text, c.date) << c.serial;
    }
}

// Midnight, with or without milliseconds and Z, counts as no time of day; 12:30 does. The shape is
// strict (two-digit month and day, a T before the time) and the day must exist: 29 February passes
// in 2024 and not in 2023.
TEST(SheetDatesTest, IsoDatesAndTheirTimeOfDay) {
    const struct {
        const char* iso;
        const char* date;
        bool timeOfDay;
    } cases[] = {
        {"1980-04-03", "03/04/1980", false},
        {"1980-04-03T00:00:00", "03/04/1980", false},
        {"1980-04-03T00:00:00.000Z", "03/04/1980", false},
        {"1980-04-03T12:30:00", "03/04/1980", true},
        {"2024-02-29", "29/02/2024", false},
        {"2023-02-29", nullptr, false},
        {"1980-13-01", nullptr, false},
        {"1980-4-3", nullptr, false},
        {"1980-04-03 00:00", nullptr, false},
        {"0000-01-01", nullptr, false},
    };
    for (const auto& c : cases) {
        std::string text;
        bool timeOfDay = false;
        const bool ok = IsoDate(c.iso, text, timeOfDay);
        EXPECT_EQ(ok, c.date != nullptr) << c.iso;
        if (!c.date) continue;
        EXPECT_EQ(text, c.date) << c.iso;
        EXPECT_EQ(timeOfDay, c.timeOfDay) << c.iso;
    }
}

// The low ids are built in and decided by number alone, with an empty code; 164 is the first
// custom id, where the code decides. Letters in quotes, after a backslash or in a bracket such as
// [Red] are no date fields, though the h of [h] is.
TEST(SheetDatesTest, NumberFormatsThatShowDates) {
    const struct {
        unsigned id;
        const char* code;
        FormatShows shows;
    } cases[] = {
        {0, "", FormatShows::Number},
        {2, "", FormatShows::Number},
        {14, "", FormatShows::Date},
        {15, "", FormatShows::Date},
        {20, "", FormatShows::DateAndTime},
        {22, "", FormatShows::DateAndTime},
        {164, "dd/mm/yyyy", FormatShows::Date},
        {164, "[$-409]d\\-mmm\\-yy;@", FormatShows::Date},
        {164, "DD/MM/YYYY", FormatShows::Date},
        {164, "dd/mm/yyyy hh:mm", FormatShows::DateAndTime},
        {164, "[h]:mm", FormatShows::DateAndTime},
        {164, "mm:ss", FormatShows::DateAndTime},
        {164, "General", FormatShows::Number},
        {164, "0.00", FormatShows::Number},
        {164, "#,##0.00 [$€-C0A]", FormatShows::Number},
        {164, "[Red]0.00", FormatShows::Number},
        {164, "0.00E+00", FormatShows::Number},
        {164, "\"días\" 0", FormatShows::Number},
        {164, "0\\d", FormatShows::Number},
    };
    // Many rows share id 164, so a failure prints the code too.
    for (const auto& c : cases) EXPECT_EQ(XlsxFormatShows(c.id, c.code), c.shows) << c.id << " " << c.code;
}

}  // namespace

/*
 * Runs tables of searches, folded texts and sorted names through the employee matching and
 * ordering code. Each search is tried on loose strings and again on a TEmpleado filled from them,
 * and both must give the same answer. The folding functions are then checked on their own, then
 * Narrows on pairs of searches, and last CompareSpanish on a list already in order. The tests
 * share only a constant table, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/EmployeeMatch.h"
#include "data/SpanishOrder.h"

namespace {

// Texts are Windows-1252 bytes, as the records hold them.
struct MatchCase {
    // Printed when a row fails, because the byte escapes in the other fields are hard to read in a
    // test log.
    const char* why;
    std::string search;
    std::string nombre;
    std::string cedula;
    bool matches;
};

// A row matches through the name or through the card. "4567" finds "1.234.567-8" because the card
// folds to 12345678, while "1234" also finds the name "Lote 1234" with no card at all. A search
// that folds to no card text, such as "-", must not count as found in every card. Some literals
// are cut in two after an escape because \x takes in all the hex digits that follow: "\xED" joined
// to "a" would read as one number too large for a char.
const std::vector<MatchCase> MatchCases = {
    {"plain part of a name", "perez", "Juan P\xE9rez", "", true},
    {"accent typed, none stored", "p\xE9rez", "JUAN PEREZ", "", true},
    {"upper-case accents in the name", "jose maria",
     "JOS\xC9 MAR\xCD"
     "A",
     "", true},
    {"upper-case accents in the search", "JOS\xC9", "jos\xE9", "", true},
    {"\xF1 typed as n", "munoz", "Ana Mu\xF1oz", "", true},
    {"\xD1 typed, \xF1 stored", "MU\xD1OZ", "Ana Mu\xF1oz", "", true},
    {"\xF1 typed, n stored",
     "nu\xF1"
     "ez",
     "Nunez", "", true},
    {"\xAA folds to a", "m\xAA jos\xE9",
     "Mar\xED"
     "a M\xAA Jos\xE9",
     "", true},
    {"\xBA folds to o", "2o", "Pedro 2\xBA", "", true},
    {"\xBA typed", "n\xBA", "Juan No", "", true},
    {"diaeresis and cedilla", "guenca",
     "G\xFC"
     "en\xE7"
     "a",
     "", true},
    {"ligatures expand", "oeuvre",
     "\x8C"
     "uvre",
     "", true},
    {"different letters", "perex", "Juan P\xE9rez", "", false},
    {"repeated spaces in the name", "juan perez", "Juan    P\xE9rez", "", true},
    {"repeated spaces in the search", "juan   perez", "Juan P\xE9rez", "", true},
    {"leading spaces in the name", "ana", "   Ana", "", true},
    {"leading and trailing spaces in the search", "  ana  ", "Ana Ruiz", "", true},
    {"a part across a run of spaces", "n p", "Juan \t\xA0 P\xE9rez", "", true},
    {"a space is not nothing", "juanperez", "Juan P\xE9rez", "", false},
    {"empty search: every employee", "", "Ana", "", true},
    {"blanks only: every employee", "   ", "", "", true},
    {"longer than the name",
     "Juan P\xE9rez Rodr\xED"
     "guez",
     "Juan P\xE9rez", "", false},
    {"longer than any name", std::string(60, 'a'), std::string(40, 'a'), std::string(40, 'a'), false},
    {"card digits find a dotted card", "1234", "Ana", "1.234.567-8", true},
    {"card digits across a dot", "4567", "Ana", "1.234.567-8", true},
    {"dotted search, plain card", "1.234.567-8", "Ana", "12345678", true},
    {"dashed search, dashed card", "567-8", "Ana", "1234567-8", true},
    {"spaced card", "12345", "Ana", "1 234 567", true},
    {"digits of no card", "9999", "Ana", "1.234.567-8", false},
    {"digits against an empty card", "1234", "Ana", "", false},
    {"digits in a name", "1234", "Lote 1234", "", true},
    {"a dash finds names only", "-", "Ana", "1-2", false},
    {"a dash in a name", "-",
     "Ana-Mar\xED"
     "a",
     "", true},
    {"a card search does not fold in names' spaces", "12 34", "Ana", "1234", true},
};

TEST(EmployeeMatch, TableOfSearches) {
    for (const MatchCase& c : MatchCases) {
        const EmployeeSearch search(c.search);
        EXPECT_EQ(search.Matches(c.nombre, c.cedula), c.matches) << c.why;
        // The same search object is used again here, so a match must not change it. Storing the
        // texts in the record's fields must not change the answer either.
        TEmpleado record;
        record.Nombre.Store(c.nombre);
        record.Cedula.Store(c.cedula);
        EXPECT_EQ(search.Matches(record), c.matches) << c.why << " (in a record)";
    }
}

TEST(EmployeeMatch, FoldedTexts) {
    // The name form trims the ends, folds runs of blanks to one and keeps signs; the card form
    // drops blanks and signs altogether. One byte can become two letters, as \xC6 gives "ae" and
    // \xDF gives "ss", so a folded text may be longer than its source.
    struct {
        std::string text, name, card;
    } cases[] = {
        {"  Jos\xE9   MAR\xCD"
         "A  ",
         "jose maria", "josemaria"},
        {"\xC6sop \xDF", "aesop ss", "aesopss"},
        {"1.234.567-8", "1.234.567-8", "12345678"},
        {"\x96\x97", "\x96\x97", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // New strings for each case, so nothing from the case before can show up in the result.
        std::string name, card;
        AppendFoldedName(c.text, name);
        AppendFoldedCard(c.text, card);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(card, c.card) << c.text;
    }
}

// The list narrows its rows as a search is typed: only when every employee
// the longer search finds was found by the shorter one.
TEST(EmployeeMatch, NarrowingSearches) {
    // Narrowing has to hold for names and cards alike. From "12" to "12.3" it does: "12.3"
    // contains "12", and so does its card form "123".
    struct {
        const char* shorter;
        const char* longer;
        bool narrows;
    } cases[] = {
        {"", "a", true},        {"per", "pere", true}, {"per", "P\xC9RE", true}, {"12", "12.3", true},
        {"pere", "per", false}, {"-", "-1", false},  // "-" finds no card; "-1" finds cards with a 1
        {"ana", "juan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmployeeSearch(c.shorter).Narrows(EmployeeSearch(c.longer)), c.narrows)
            << c.shorter << " -> " << c.longer;
}

}  // namespace

namespace {

// The list's alphabetical order: each text comes before the next.
TEST(SpanishOrder, TextsInOrder) {
    // To add a text, put it exactly where it sorts, since each entry is checked only against its
    // neighbours. The first differences that count are those of the folded letters; case and
    // accents decide only between texts that are otherwise equal.
    const std::vector<std::string> ordered = {
        "",
        "  Ana",  // leading blanks do not count
        "ana",    // equal but for case: by bytes
        "Ana  Ruiz",
        "Ana Ruiz Z",
        "Ana-Maria",  // a blank before a sign
        "Anabel",     // a sign before a letter
        "\xC1ngel",   // Á as A: after "Anabel"
        "Jose",
        "Jos\xE9",  // unaccented first
        "Josefa",
        "Nu\xF1"
        "ez",   // ñ after n ...
        "Nuo",  // ... and before o
        "\xD1o\xF1o",
        "Oscar",
        "Zoe",
    };
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        // Both directions are checked, because a sort needs the sign to flip when the arguments
        // are swapped.
        EXPECT_LT(CompareSpanish(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(CompareSpanish(ordered[i + 1], ordered[i]), 0) << ordered[i + 1] << " > " << ordered[i];
    }
    EXPECT_EQ(CompareSpanish("Ana", "Ana"), 0);
    // The first character decides: 1 comes before 9, although 12 is the larger number.
    EXPECT_LT(CompareSpanish("12", "9a"), 0);  // digits as digits, not numbers
    EXPECT_LT(CompareSpanish("9", "a"), 0);
}

}  // namespace

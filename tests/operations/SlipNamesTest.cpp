// The slips' file names: safe on every common file system, inside the
// folder, distinct.
#include <gtest/gtest.h>
#include <set>
#include "operations/SlipNames.h"

namespace {

// Whether `name` keeps every rule, whatever the employee's name was.
void ExpectSafe(const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), SlipNameLimit);
    EXPECT_GT(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
    EXPECT_NE(name.front(), '.');
    for (unsigned char c : name) {
        EXPECT_GE(c, 0x20);
        EXPECT_NE(c, 0x7F);
        EXPECT_EQ(std::string("/\\:*?\"<>|").find(char(c)), std::string::npos);
    }
    // Without its extension it never ends in a dot or a blank.
    const std::string stem = name.substr(0, name.size() - 4);
    EXPECT_NE(stem.back(), '.');
    EXPECT_NE(stem.back(), ' ');
    // No C1 control character in UTF-8 (C2 80 .. C2 9F).
    for (std::size_t i = 0; i + 1 < name.size(); ++i)
        EXPECT_FALSE(static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0);
    // A device name is the stem alone (CON.pdf): the number always precedes it.
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "COM1", "LPT1"}) EXPECT_NE(stem, device);
}

TEST(SlipNames, HostileNamesGiveSafeDistinctNamesInsideTheFolder) {
    const std::string longName(300, 'a');
    const std::string longAccents = [] {
        std::string s;
        for (int i = 0; i < 150; ++i) s += "é";
        return s;
    }();
    struct Case {
        std::string nombre;
        std::string file;
    } cases[] = {
        {"Ana Pérez", "007 Ana Pérez.pdf"},
        {"", "007 (sin nombre).pdf"},
        {"../../x", "007 _.._x.pdf"},
        {"a/b", "007 a_b.pdf"},
        {"a\\b:c*d?e\"f<g>h|i", "007 a_b_c_d_e_f_g_h_i.pdf"},
        {"CON", "007 CON.pdf"},
        {"nul", "007 nul.pdf"},
        {".oculto", "007 oculto.pdf"},
        {"nombre.", "007 nombre.pdf"},
        {"nombre . . ", "007 nombre.pdf"},
        {"  ..  ", "007 (sin nombre).pdf"},
        {"tab\there\nline\x7F", "007 tab_here_line_.pdf"},
        {"c1\xC2\x85x", "007 c1_x.pdf"},
        {"Muñoz €", "007 Muñoz €.pdf"},
        {longName, "007 " + std::string(SlipNameLimit - 8, 'a') + ".pdf"},
    };
    for (const Case& c : cases) {
        const std::string name = SlipFileName(7, 250, c.nombre);
        EXPECT_EQ(name, c.file) << c.nombre;
        ExpectSafe(name);
    }
    // Cut at a character's boundary, never inside "é".
    const std::string cut = SlipFileName(7, 250, longAccents);
    ExpectSafe(cut);
    EXPECT_EQ(cut.size(), 4u + 2 * ((SlipNameLimit - 8) / 2) + 4u);

    // The number is padded to the count's width; the same name twice gives
    // two names, and so do names that differ only in case or in a forbidden
    // character.
    EXPECT_EQ(SlipFileName(1, 9, "Ana"), "1 Ana.pdf");
    EXPECT_EQ(SlipFileName(1, 10, "Ana"), "01 Ana.pdf");
    EXPECT_EQ(SlipFileName(1000, 1000, "Ana"), "1000 Ana.pdf");
    std::set<std::string> lowered;
    const std::vector<std::string> same = {"Ana", "Ana", "ANA", "a/b", "a\\b", "a:b", longName, longName + "b"};
    for (std::size_t i = 0; i < same.size(); ++i) {
        std::string name = SlipFileName(std::int64_t(i + 1), std::int64_t(same.size()), same[i]);
        for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(lowered.insert(name).second) << name;
    }
}

}  // namespace

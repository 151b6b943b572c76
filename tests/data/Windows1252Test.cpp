/*
 * Checks the conversion between Windows-1252 bytes and Qt text in both directions: bytes must
 * survive the round trip, and characters without a byte must be refused by IsWindows1252 and
 * dropped by the conversions.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/Windows1252Text.h"

namespace {

TEST(Windows1252, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromWindows1252(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToWindows1252(text), all);
}

TEST(Windows1252, CharactersMapToTheirBytes) {
    const std::pair<char32_t, unsigned char> table[] = {
        {U'A', 0x41}, {U'é', 0xE9}, {U'ñ', 0xF1}, {U'€', 0x80}, {U'‚', 0x82},      {U'…', 0x85},
        {U'Š', 0x8A}, {U'™', 0x99}, {U'Ÿ', 0x9F}, {U'ÿ', 0xFF}, {U'\u00A0', 0xA0},
    };
    for (const auto& [codePoint, byte] : table) {
        const QString text = QString::fromUcs4(&codePoint, 1);
        EXPECT_TRUE(IsWindows1252(codePoint));
        EXPECT_EQ(ToWindows1252(text), std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(FromWindows1252(std::string(1, static_cast<char>(byte))), text);
    }
}

TEST(Windows1252, CharactersItCannotHoldAreDropped) {
    // U+0080 and U+009F are refused although their values fit a byte, since bytes 0x80 and 0x9F
    // stand for € and Ÿ.
    for (char32_t c : {U'Ā', U'\u0080', U'\u009F', U'\u20AD', U'😀', U'中'})
        EXPECT_FALSE(IsWindows1252(c)) << static_cast<unsigned>(c);
    const QString text = QStringLiteral("a€Ā中b😀ñ");
    EXPECT_EQ(KeepWindows1252(text), QStringLiteral("a€bñ"));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(ToWindows1252(text), std::string("a\x80"
                                               "b\xF1"));
}

}  // namespace

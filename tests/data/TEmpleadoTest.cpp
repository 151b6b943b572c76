/*
 * Checks the byte layout of the employee record and its 40-byte string field, a length byte and
 * character bytes that Store fills and Text reads back. Tests look at the raw bytes too, so
 * leftovers and zero filling matter as much as the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/TEmpleado.h"

namespace {

TEST(ShortString40, StoringAShorterTextLeavesTheOldBytesBehindIt) {
    ShortString40 field;
    field.Store("Cocinero1");
    field.Store("Ana");
    EXPECT_EQ(field.Length, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.Chars), 9), "Anainero1");
    EXPECT_EQ(field.Text(), "Ana");
}

TEST(ShortString40, LongTextsAreCutTo40Bytes) {
    ShortString40 field;
    const std::string text = std::string(40, 'x') + "ABCDE";
    field.Store(text);
    EXPECT_EQ(field.Length, 40);
    EXPECT_EQ(field.Text(), text.substr(0, 40));
}

TEST(ShortString40, BytesAreKeptExactly) {
    ShortString40 field;
    // The length is passed because the text starts with a zero byte, at which a plain literal
    // would end.
    const std::string bytes("\x00\xFF\x80 a\xE9", 6);
    field.Store(bytes);
    EXPECT_EQ(field.Text(), bytes);
}

TEST(ShortString40, ALengthAbove40ReadsAsTheFirst40Characters) {
    ShortString40 field;
    std::memset(field.Chars, 'z', sizeof field.Chars);
    field.Chars[0] = 'A';
    field.Length = 200;
    EXPECT_EQ(field.Text(), "A" + std::string(39, 'z'));
}

TEST(TEmpleado, AFreshRecordIsAllZeroBytes) {
    TEmpleado record;
    record.Nombre.Store("Ana");
    record.Cargo.Store("Jefa");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < RecordSize; ++i) {
        // Nombre has its length at byte 0 and its text from 1; Cargo has them at 246 and 247, so
        // Jefa fills 247 to 250.
        const bool nombreChars = i >= 1 && i <= 3;
        const bool cargoChars = i >= 247 && i <= 250;
        if (i == 0 || i == 246 || nombreChars || cargoChars) continue;
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[246], 4);
    EXPECT_EQ(bytes[247], 'J');
}

}  // namespace

#include "data/Windows1252.h"

namespace {

// 0x80..0x9F. The five bytes Windows-1252 leaves undefined (81, 8D, 8F, 90,
// 9D) map to the control characters of the same value, as Windows does, so
// any byte read from a file comes back unchanged when stored again.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

int Windows1252ByteFor(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == codePoint) return 0x80 + i;
    return -1;
}

bool IsWindows1252(char32_t codePoint) { return Windows1252ByteFor(codePoint) >= 0; }

char32_t Windows1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : byte;
}

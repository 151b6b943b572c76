#include "data/SpanishOrder.h"
#include "data/EmployeeMatch.h"

namespace {

// Weights of the folded bytes (case and accents folded, ñ kept): blank 1, signs 2 followed by the sign itself,
// digits 0x30.., letters a..n 0x61..0x6E, ñ 0x6F, o..z 0x70..0x7B.
constexpr char Blank = 1;
constexpr char Sign = 2;

void AppendWeights(std::string_view folded, std::string& out) {
    for (const char c : folded) {
        const auto b = static_cast<unsigned char>(c);
        if (b == ' ')
            out.push_back(Blank);
        else if (b >= '0' && b <= '9')
            out.push_back(static_cast<char>(b));
        else if (b >= 'a' && b <= 'n')
            out.push_back(static_cast<char>(b));
        else if (b == 0xF1)  // ñ
            out.push_back(static_cast<char>('n' + 1));
        else if (b >= 'o' && b <= 'z')
            out.push_back(static_cast<char>(b + 1));
        else {
            out.push_back(Sign);
            out.push_back(static_cast<char>(b));
        }
    }
}

}  // namespace

void AppendSpanishKey(std::string_view text, std::string& out) {
    std::string folded;
    AppendFoldedNameKeepingEnye(text, folded);
    AppendWeights(folded, out);
}

int CompareSpanish(std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    AppendSpanishKey(a, keyA);
    AppendSpanishKey(b, keyB);
    if (const int c = keyA.compare(keyB); c != 0) return c;
    return a.compare(b);
}

#include "data/EmployeeMatch.h"
#include <array>

namespace {

// What one Windows-1252 byte folds to: up to two bytes, or a blank.
struct Folding {
    char bytes[2] = {};
    unsigned char length = 0;
    bool blank = false;
};

constexpr std::array<Folding, 256> MakeFoldings() {
    std::array<Folding, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = {{static_cast<char>(b), 0}, 1, false};
    auto one = [&](int b, char c) { table[b] = {{c, 0}, 1, false}; };
    auto two = [&](int b, char c, char d) { table[b] = {{c, d}, 2, false}; };
    auto range = [&](int first, int last, char c) {
        for (int b = first; b <= last; ++b) one(b, c);
    };
    for (int b = 'A'; b <= 'Z'; ++b) one(b, static_cast<char>(b - 'A' + 'a'));
    for (int b : {0x20, 0x09, 0xA0})  // space, tab, no-break space
        table[b] = {{' ', 0}, 1, true};
    // Upper and lower case alike, 0x20 apart above 0xC0.
    for (int base : {0xC0, 0xE0}) {
        range(base + 0x00, base + 0x05, 'a');  // À Á Â Ã Ä Å
        two(base + 0x06, 'a', 'e');            // Æ
        one(base + 0x07, 'c');                 // Ç
        range(base + 0x08, base + 0x0B, 'e');  // È É Ê Ë
        range(base + 0x0C, base + 0x0F, 'i');  // Ì Í Î Ï
        one(base + 0x10, 'd');                 // Ð
        one(base + 0x11, 'n');                 // Ñ
        range(base + 0x12, base + 0x16, 'o');  // Ò Ó Ô Õ Ö
        one(base + 0x18, 'o');                 // Ø
        range(base + 0x19, base + 0x1C, 'u');  // Ù Ú Û Ü
        one(base + 0x1D, 'y');                 // Ý
        two(base + 0x1E, 't', 'h');            // Þ
    }
    two(0xDF, 's', 's');  // ß (0xD7 × and 0xF7 ÷ stay themselves)
    one(0xFF, 'y');       // ÿ
    one(0x83, 'f');       // ƒ
    one(0x8A, 's');       // Š
    one(0x9A, 's');       // š
    two(0x8C, 'o', 'e');  // Œ
    two(0x9C, 'o', 'e');  // œ
    one(0x8E, 'z');       // Ž
    one(0x9E, 'z');       // ž
    one(0x9F, 'y');       // Ÿ
    one(0xAA, 'a');       // ª
    one(0xBA, 'o');       // º
    return table;
}

constexpr std::array<Folding, 256> Foldings = MakeFoldings();

// Dots and dashes (the hyphen, and the en and em dashes a pasted text brings).
bool IsCardSeparator(unsigned char b) { return b == '.' || b == '-' || b == 0x96 || b == 0x97; }

enum class FoldAs { Name, Card, NameKeepingEnye };

// Folds `text` into `out` (at most twice its length): one space for every
// run of blanks, none at either end; a card leaves blanks, dots and dashes out.
std::size_t Fold(std::string_view text, char* out, FoldAs as) {
    const bool card = as == FoldAs::Card;
    std::size_t n = 0;
    bool blankPending = false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (as == FoldAs::NameKeepingEnye && (b == 0xD1 || b == 0xF1)) {
            if (blankPending) out[n++] = ' ';
            blankPending = false;
            out[n++] = static_cast<char>(0xF1);
            continue;
        }
        const Folding& f = Foldings[b];
        if (f.blank || (card && IsCardSeparator(b))) {
            blankPending = !card && n > 0;
            continue;
        }
        if (blankPending) out[n++] = ' ';
        blankPending = false;
        out[n++] = f.bytes[0];
        if (f.length == 2) out[n++] = f.bytes[1];
    }
    return n;
}

void AppendFolded(std::string_view text, std::string& out, FoldAs as) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    out.resize(start + Fold(text, out.data() + start, as));
}

// A record's text is at most 40 bytes, so folds on the stack; a longer
// text (none from a record) folds into a string of its own.
constexpr std::size_t FieldBytes = 40;

bool Contains(std::string_view text, const std::string& part, bool card) {
    if (text.size() <= FieldBytes) {
        char folded[2 * FieldBytes];
        const std::size_t n = Fold(text, folded, card ? FoldAs::Card : FoldAs::Name);
        return std::string_view(folded, n).find(part) != std::string_view::npos;
    }
    std::string folded;
    AppendFolded(text, folded, card ? FoldAs::Card : FoldAs::Name);
    return folded.find(part) != std::string::npos;
}

}  // namespace

void AppendFoldedName(std::string_view text, std::string& out) { AppendFolded(text, out, FoldAs::Name); }

void AppendFoldedCard(std::string_view text, std::string& out) { AppendFolded(text, out, FoldAs::Card); }

void AppendFoldedNameKeepingEnye(std::string_view text, std::string& out) {
    AppendFolded(text, out, FoldAs::NameKeepingEnye);
}

EmployeeSearch::EmployeeSearch(std::string_view windows1252) {
    AppendFoldedName(windows1252, name_);
    AppendFoldedCard(windows1252, card_);
}

bool EmployeeSearch::Matches(std::string_view nombre, std::string_view cedula) const {
    if (name_.empty()) return true;
    if (Contains(nombre, name_, false)) return true;
    return !card_.empty() && Contains(cedula, card_, true);
}

bool EmployeeSearch::Narrows(const EmployeeSearch& longer) const {
    if (name_.empty()) return true;
    // A name `longer` finds holds `longer`'s name, and so this one's; a card
    // it finds holds its card, and so this one's, if this one has a card.
    const bool names = longer.name_.find(name_) != std::string::npos;
    const bool cards = longer.card_.empty() || (!card_.empty() && longer.card_.find(card_) != std::string::npos);
    return names && cards;
}

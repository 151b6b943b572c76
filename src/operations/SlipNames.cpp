/*
 * Builds one pay slip's file name from three parts: a padded record number, the cleaned name and
 * the suffix. SlipFileName first replaces forbidden characters, then trims the ends, and only then
 * cuts to the byte limit. A cut name is trimmed again, and the fallback text comes last, since
 * trimming can leave nothing.
 */
#include "operations/SlipNames.h"

#include <algorithm>

namespace {

bool Forbidden(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == U'/' || c == U'\\' || c == U':' || c == U'*' ||
           c == U'?' || c == U'"' || c == U'<' || c == U'>' || c == U'|';
}

// The length of the UTF-8 character starting with `lead` (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

void TrimDotsAndBlanks(std::string& name, bool leading) {
    if (leading) {
        const std::size_t first = name.find_first_not_of(". ");
        name.erase(0, first == std::string::npos ? name.size() : first);
    }
    const std::size_t last = name.find_last_not_of(". ");
    name.resize(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

std::string SlipFileName(std::int64_t record, std::int64_t count, std::string_view nombre) {
    std::string number = std::to_string(record);
    // The larger of the two sets the width, so record 7 of 120 gives "007" and a record above the
    // count keeps all its digits.
    const std::size_t width = std::to_string(std::max<std::int64_t>(count, record)).size();
    number.insert(0, width - std::min(width, number.size()), '0');

    std::string name;
    for (std::size_t i = 0; i < nombre.size();) {
        // Limited to the bytes left, so a character cut off at the end of the text is not read
        // past it.
        const std::size_t length = std::min(CharLength(static_cast<unsigned char>(nombre[i])), nombre.size() - i);
        char32_t c = static_cast<unsigned char>(nombre[i]);
        if (length == 2) c = ((c & 0x1F) << 6) | (nombre[i + 1] & 0x3F);
        // Three-byte characters are decoded in full; a four-byte one keeps its lead byte in c, at
        // least 0xF0, which Forbidden accepts.
        if (length == 3) c = ((c & 0x0F) << 12) | ((nombre[i + 1] & 0x3F) << 6) | (nombre[i + 2] & 0x3F);
        if (Forbidden(c))
            name += '_';
        else
            name.append(nombre.substr(i, length));
        i += length;
    }
    TrimDotsAndBlanks(name, true);
    const std::string suffix = ".pdf";
    // With a three-digit number this is 120 - 3 - 1 - 4 = 112 bytes.
    const std::size_t room = SlipNameLimit - number.size() - 1 - suffix.size();
    if (name.size() > room) {
        // name[cut] is the first byte dropped. While it is a continuation byte the cut moves back,
        // so a character is dropped whole.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
        // The cut can leave a blank or dot at the end, for instance between two words.
        TrimDotsAndBlanks(name, false);
    }
    if (name.empty()) name = "(sin nombre)";
    return number + " " + name + suffix;
}

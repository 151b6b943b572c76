/*
 * Puts texts into length-prefixed fields, cutting what does not fit, and reads them back with the
 * length bounded again.
 */
#include "data/TEmpleado.h"

#include <algorithm>
#include <cstring>

void ShortString40::Store(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), sizeof(Chars));
    // The cast loses nothing, as n is at most 40: a 45-byte text gives Length 40.
    Length = static_cast<std::uint8_t>(n);
    std::memcpy(Chars, bytes.data(), n);
}

std::string_view ShortString40::View() const {
    // Files written by other programs may carry a length above 40.
    const std::size_t n = std::min<std::size_t>(Length, sizeof(Chars));
    return std::string_view(reinterpret_cast<const char*>(Chars), n);
}

// An owning copy, which a later Store leaves unchanged.
std::string ShortString40::Text() const { return std::string(View()); }

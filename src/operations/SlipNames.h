#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The file name of an employee's pay slip: the record number (from 1),
// zero-padded to the width of the count, a blank, the name, ".pdf"
// ("007 Ana Pérez.pdf"), UTF-8, safe on every common file system:
//   - no / \ : * ? " < > | and no control character (C0, DEL, C1): each is
//     written as "_", so no name can reach outside the folder;
//   - the name loses leading dots and blanks and trailing dots and blanks;
//   - at most 120 bytes, cut at a character's boundary;
//   - an empty name gives "(sin nombre)".
// The number makes every slip's name distinct, whatever the names, and
// keeps it from being a device name (CON, NUL, COM1 ...) or starting with
// a dot.
std::string SlipFileName(std::int64_t record, std::int64_t count, std::string_view nombreUtf8);

// At most this many bytes.
inline constexpr std::size_t SlipNameLimit = 120;

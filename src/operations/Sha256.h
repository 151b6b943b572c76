#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4), for the kept months' SHA256SUMS, which `sha256sum -c`
// checks too.
class Sha256 {
public:
    void Add(std::string_view bytes);
    // The digest in lowercase hexadecimal; the object is then spent.
    std::string HexDigest();

    // Whether the processor's SHA instructions are used (when it has them);
    // tests compare the two ways.
    static bool Accelerated();
    static void SetAccelerated(bool use);

private:
    // Hashes `count` whole 64-byte blocks.
    void Blocks(const std::uint8_t* blocks, std::size_t count);
    void Block(const std::uint8_t* block);
    std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t buffer_[64] = {};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

// The SHA-256 of the file at `path`, read through the file-system seam;
// throws EInOutError naming it.
std::string Sha256OfFile(const std::string& path);
// The same of a file already open as `fd`, read from its start.
std::string Sha256OfOpenFile(int fd, const std::string& path);

/*
 * Computes SHA-256 digests of bytes fed in pieces or of whole files. Add gathers input into
 * 64-byte blocks and hands them to Blocks, which runs either the x86 SHA instructions or the
 * portable Block; both advance the same eight words of h_, so they are interchangeable between
 * calls. HexDigest pads through Add and thereby changes the state, so it is called once, after the
 * last Add.
 */
#include "operations/Sha256.h"

#include <fcntl.h>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"

namespace {

constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n from 1 to 31, as a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#if defined(__x86_64__)
// The SHA extensions of x86 (SHA-NI) do the rounds and the message schedule
// four words at a time: a kept month of 10,000 slips hashed 8 times faster.
// The state is held as ABEF and CDGH, the order the instructions take.
__attribute__((target("sha,sse4.1"))) void BlocksWithShaInstructions(std::uint32_t* state, const std::uint8_t* p,
                                                                     std::size_t count) {
    // Reverses the bytes in each 32-bit lane, because message words are big-endian: bytes 61 62 63
    // 80 load as 0x80636261 and become 0x61626380.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // Variable names list the words from the highest lane down, while state has its first word in
    // the lowest.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, p += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), byteSwap);
            // Sixteen groups of four rounds; w[i % 4] holds the group's words.
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            __m128i words = _mm_add_epi32(w[i % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 4 * i)));
            // Two rounds yield the new ABEF, and the old ABEF serves as the new CDGH. The two
            // variables therefore swap roles here and swap back at the second call.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            if (i >= 3 && i <= 14) {
                // The next group's words: w[t-16] + s0(w[t-15]) + w[t-7] + s1(w[t-2]).
                __m128i& next = w[(i + 1) % 4];
                // Adds w[t-7], which straddles two groups: at i = 3 the shift picks words 9 to 12
                // for words 16 to 19.
                next = _mm_add_epi32(next, _mm_alignr_epi8(w[i % 4], w[(i + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, w[i % 4]);
            }
            // Brings the upper two words down, since the instruction reads only the low two.
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
            // Prepares the group three ahead with w[t-16] + s0(w[t-15]). It must follow the w[t-7]
            // step above, which still needs this group's plain words. After i = 12 there is no
            // such group left.
            if (i >= 1 && i <= 12) w[(i + 3) % 4] = _mm_sha256msg1_epu32(w[(i + 3) % 4], w[i % 4]);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool HasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The byte shuffles need SSSE3 and the blends SSE4.1, so the SHA bit alone is not enough; a
    // leaf the processor lacks counts as no support.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_SHA) != 0;
}
#else
bool HasShaInstructions() { return false; }
#endif

bool& UseShaInstructions() {
    static bool use = HasShaInstructions();
    return use;
}

}  // namespace

bool Sha256::Accelerated() { return UseShaInstructions(); }
// Asking for acceleration on a processor without it leaves the portable path in use.
void Sha256::SetAccelerated(bool use) { UseShaInstructions() = use && HasShaInstructions(); }

void Sha256::Blocks(const std::uint8_t* blocks, std::size_t count) {
#if defined(__x86_64__)
    if (UseShaInstructions()) {
        BlocksWithShaInstructions(h_.data(), blocks, count);
        return;
    }
#endif
    for (; count > 0; --count, blocks += 64) Block(blocks);
}

void Sha256::Block(const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(p[4 * i]) << 24 | std::uint32_t(p[4 * i + 1]) << 16 | std::uint32_t(p[4 * i + 2]) << 8 |
               std::uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
        // The sums wrap modulo 2^32, as the algorithm requires, hence the unsigned words.
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e, h_[5] += f, h_[6] += g, h_[7] += h;
}

void Sha256::Add(std::string_view bytes) {
    length_ += bytes.size();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    // Whole blocks straight from the input once the buffer is empty.
    while (left > 0) {
        if (buffered_ == 0 && left >= 64) {
            const std::size_t blocks = left / 64;
            Blocks(p, blocks);
            p += 64 * blocks, left -= 64 * blocks;
            continue;
        }
        // 100 bytes into an empty buffer hash one block directly and leave 36; 50 more fill it
        // with 28, hash it and leave 22. On return buffered_ is below 64.
        const std::size_t take = std::min<std::size_t>(64 - buffered_, left);
        std::memcpy(buffer_ + buffered_, p, take);
        buffered_ += take, p += take, left -= take;
        if (buffered_ == 64) {
            Blocks(buffer_, 1);
            buffered_ = 0;
        }
    }
}

std::string Sha256::HexDigest() {
    // Taken before the padding, because Add counts the padding bytes into length_ too.
    const std::uint64_t bits = length_ * 8;
    // A 3-byte message gets 0x80, 52 zeros and the 8-byte length: one block. With 60 bytes
    // buffered, the zeros fill that block and run on to byte 56 of another.
    Add(std::string_view("\x80", 1));
    while (buffered_ != 56) Add(std::string_view("\0", 1));
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = std::uint8_t(bits >> (56 - 8 * i));
    Add(std::string_view(reinterpret_cast<const char*>(tail), 8));
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Eight words of eight digits, high digit first: the 64 lower-case characters that SHA256SUMS
    // lines start with.
    for (std::uint32_t v : h_)
        for (int shift = 28; shift >= 0; shift -= 4) out += hex[(v >> shift) & 0xF];
    return out;
}

std::string Sha256OfFile(const std::string& path) {
    const Descriptor fd(CurrentFileSystem().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) throw EInOutError(InOutCodeFor(errno), path);
    return Sha256OfOpenFile(fd.get(), path);
}

// Reads by explicit offset from 0 until a read returns nothing, so short reads are fine. The
// descriptor stays open for the caller, and path serves only to name the file in errors.
std::string Sha256OfOpenFile(int fd, const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    Sha256 sha;
    // One buffer for every file of a month (most are slips of a few
    // kilobytes), in pieces that stay in the processor's cache between the
    // read and the digest: a megabyte at a time was slower on a large file.
    thread_local std::vector<char> buffer(64 << 10);
    for (off_t at = 0;;) {
        const ssize_t got = fs.PRead(fd, buffer.data(), buffer.size(), at);
        if (got < 0) throw EInOutError(InOutCodeFor(errno), path);
        if (got == 0) break;
        sha.Add(std::string_view(buffer.data(), std::size_t(got)));
        at += got;
    }
    return sha.HexDigest();
}

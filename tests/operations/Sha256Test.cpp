// SHA-256 against the standard's test vectors: the kept months' sums must
// be those `sha256sum` computes.
#include <gtest/gtest.h>
#include "operations/Sha256.h"

namespace {

TEST(Sha256, GivesTheStandardsDigests) {
    const struct {
        std::string input;
        std::string digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Both ways of hashing: the processor's SHA instructions (where it has
    // them) and the portable one.
    const bool accelerated = Sha256::Accelerated();
    for (const bool useInstructions : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(useInstructions ? "SHA instructions" : "portable");
            Sha256::SetAccelerated(useInstructions);
            Sha256 whole;
            whole.Add(c.input);
            EXPECT_EQ(whole.HexDigest(), c.digest) << c.input.size();
            // The same in uneven pieces, across the 64-byte blocks.
            Sha256 pieces;
            for (std::size_t at = 0; at < c.input.size(); at += 37)
                pieces.Add(std::string_view(c.input).substr(at, 37));
            EXPECT_EQ(pieces.HexDigest(), c.digest) << c.input.size();
        }
    Sha256::SetAccelerated(accelerated);
}

// Every length around the block and padding edges, and every byte value,
// hashed the same both ways.
TEST(Sha256, TheSameDigestWithTheProcessorsInstructionsAsWithout) {
    const bool accelerated = Sha256::Accelerated();
    if (!accelerated) GTEST_SKIP() << "this processor has no SHA instructions";
    std::string input;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4096 + 200; ++i) {
        seed = seed * 1103515245 + 12345;
        input += static_cast<char>(seed >> 16);
    }
    for (std::size_t length = 0; length <= input.size(); length += (length < 300 ? 1 : 997)) {
        std::string digests[2];
        for (const bool useInstructions : {true, false}) {
            Sha256::SetAccelerated(useInstructions);
            Sha256 sha;
            sha.Add(std::string_view(input).substr(0, length));
            digests[useInstructions] = sha.HexDigest();
        }
        EXPECT_EQ(digests[true], digests[false]) << length;
    }
    Sha256::SetAccelerated(accelerated);
}

}  // namespace

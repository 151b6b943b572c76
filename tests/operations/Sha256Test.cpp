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
    for (const auto& c : cases) {
        Sha256 whole;
        whole.Add(c.input);
        EXPECT_EQ(whole.HexDigest(), c.digest) << c.input.size();
        // The same in uneven pieces, across the 64-byte blocks.
        Sha256 pieces;
        for (std::size_t at = 0; at < c.input.size(); at += 37) pieces.Add(std::string_view(c.input).substr(at, 37));
        EXPECT_EQ(pieces.HexDigest(), c.digest) << c.input.size();
    }
}

}  // namespace

#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// A fast 64-bit checksum of a stream of bytes, fed in pieces of any size:
// the same bytes give the same sum however they are cut. It tells a
// journal or a scratch file that was only partly written, or changed since,
// from the one that was written; it is no defence against an adversary.
class Checksum64 {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        total_ += size;
        if (pending_ > 0) {
            const std::size_t take = size < Stripe - pending_ ? size : Stripe - pending_;
            std::memcpy(buffer_ + pending_, bytes, take);
            pending_ += take;
            bytes += take;
            size -= take;
            if (pending_ < Stripe) return;
            Mix(buffer_);
            pending_ = 0;
        }
        for (; size >= Stripe; bytes += Stripe, size -= Stripe) Mix(bytes);
        std::memcpy(buffer_, bytes, size);
        pending_ = size;
    }

    std::uint64_t Value() const {
        std::uint64_t h = total_ * Prime1;
        for (std::uint64_t lane : lanes_) h = Round(h ^ lane);
        for (std::size_t i = 0; i < pending_; ++i) h = Round(h ^ buffer_[i]);
        h ^= h >> 29;
        h *= Prime2;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::size_t Stripe = 32;
    static constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
    static constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;

    static std::uint64_t Round(std::uint64_t h) {
        h *= Prime2;
        h = (h << 31) | (h >> 33);
        return h * Prime1;
    }
    void Mix(const unsigned char* stripe) {
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, stripe + 8 * i, 8);
            lanes_[i] = Round(lanes_[i] + word * Prime2);
        }
    }

    std::uint64_t lanes_[4] = {1, 2, 3, 4};
    unsigned char buffer_[Stripe] = {};
    std::size_t pending_ = 0;
    std::uint64_t total_ = 0;
};

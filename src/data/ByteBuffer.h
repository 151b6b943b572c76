#pragma once
#include <cstddef>
#include <cstring>
#include <memory>

// Bytes to read a file into or to gather writes in, not cleared when made.
// A large buffer then costs the process only the pages it touches: a zeroed
// std::vector<char> of a megabyte touches all 256 of its pages, a page fault
// each, even when it only ever holds one record of a one-row import.
// Invariant: only the bytes written into it are ever read back.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size) : bytes_(new char[size]), size_(size), capacity_(size) {}

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return bytes_[i]; }
    const char& operator[](std::size_t i) const { return bytes_[i]; }

    // Grows keeping what it holds; shrinking keeps the memory.
    void resize(std::size_t size) {
        if (size > capacity_) {
            std::unique_ptr<char[]> bigger(new char[size]);
            if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
            bytes_ = std::move(bigger);
            capacity_ = size;
        }
        size_ = size;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Looking at eight bytes of text at once, for the reader and the writer: which bytes of a word
// are a given byte or below one, and how many come before the first such.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace showdoc::detail {

// Eight bytes of text as one word, the first byte in the lowest bits where the machine allows.
inline std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// The zero bytes of w, marked by their high bit. The first mark is exact; a byte after it may
// be marked that isn't zero (a borrow), which callers that look for the first mark don't mind.
inline std::uint64_t zero_bytes(std::uint64_t w) {
    return (w - kOnes) & ~w & kHighs;
}

// The bytes of w that are c, marked as by zero_bytes.
inline std::uint64_t bytes_equal(std::uint64_t w, char c) {
    return zero_bytes(w ^ (static_cast<unsigned char>(c) * kOnes));
}

// The bytes of w below a space (control characters), marked as by zero_bytes.
inline std::uint64_t bytes_below_space(std::uint64_t w) {
    return (w - 0x20 * kOnes) & ~w & kHighs;
}

// How many of the bytes in a word (see load8) come before the first marked one, where marks
// holds a set high bit in each marked byte; 8 when none is. A mark above the first marked byte
// doesn't matter. Where the first byte isn't in the lowest bits, 0 for any mark: the caller then
// looks at the bytes one by one.
inline std::size_t before_first_mark(std::uint64_t marks) {
    if (marks == 0)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    else
        return 0;
}

}  // namespace showdoc::detail

// Strict UTF-8 decoding shared by the reader and its file helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace showdoc {

// Length of the well-formed UTF-8 sequence starting at p (1 to 4), or 0 when the bytes there are
// not one: overlong forms, encoded surrogates, code points above U+10FFFF, stray continuation
// bytes and sequences cut off by end are all rejected.
inline std::size_t utf8_sequence_length(const char* p, const char* end) {
    const auto byte = [](char c) { return static_cast<unsigned char>(c); };
    const unsigned char b0 = byte(p[0]);
    if (b0 < 0x80)
        return 1;
    const std::ptrdiff_t avail = end - p;
    const auto cont = [&](std::ptrdiff_t i) { return i < avail && (byte(p[i]) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (avail < 2)
            return 0;
        const unsigned char b1 = byte(p[1]);
        if (b0 == 0xE0 && b1 < 0xA0)
            return 0;  // overlong
        if (b0 == 0xED && b1 > 0x9F)
            return 0;  // surrogate
        return cont(1) && cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (avail < 2)
            return 0;
        const unsigned char b1 = byte(p[1]);
        if (b0 == 0xF0 && b1 < 0x90)
            return 0;  // overlong
        if (b0 == 0xF4 && b1 > 0x8F)
            return 0;  // above U+10FFFF
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Writes the UTF-8 bytes of a code point up to U+10FFFF (1 to 4 of them) at out; returns the end
// of what it wrote. The value of a surrogate gives its three bytes, which are not well-formed
// UTF-8.
inline char* put_utf8(char* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Appends the UTF-8 bytes of a code point, as put_utf8 writes them.
inline void append_utf8(std::string& out, std::uint32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(put_utf8(bytes, cp) - bytes));
}

}  // namespace showdoc

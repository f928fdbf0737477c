// What a file held when it was read: its size and a hash of its bytes, to notice later whether
// another program changed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "showdoc/result.h"

namespace showsplicer {

// A fast 64-bit hash of bytes, eight at a time. Not cryptographic: it tells accidental changes
// apart (a change confined to one eight-byte word always changes the hash; other changes leave it
// the same with a chance of about one in 2^64), not a forgery made to match. Its values are the
// same within one run of a program, not across platforms, so they are never stored.
class ContentHasher {
  public:
    // Adds the next bytes; the hash doesn't depend on how the bytes are split into calls.
    void add(std::string_view bytes);
    // The hash of all bytes added.
    std::uint64_t finish() const;

  private:
    void step(std::uint64_t word);

    std::uint64_t state_ = 0x243F6A8885A308D3ULL;
    std::uint64_t size_ = 0;
    unsigned char pending_[8] = {};  // the bytes of an incomplete word
    std::size_t pending_size_ = 0;
};

std::uint64_t content_hash(std::string_view bytes);

struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

Fingerprint fingerprint_of(std::string_view bytes);

// The fingerprint of a file's bytes, read in pieces (the file is never held in memory whole). A
// failure names the file and the system's reason.
showdoc::Result<Fingerprint> fingerprint_file(const std::filesystem::path& path);

// True when the file at path still holds bytes with this fingerprint. The size is compared first,
// without reading; the bytes are read and hashed only when it matches. A file that is gone or
// can't be read doesn't match. Times are not looked at.
bool file_matches(const std::filesystem::path& path, const Fingerprint& fingerprint);

}  // namespace showsplicer

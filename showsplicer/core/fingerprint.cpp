#include "showsplicer/core/fingerprint.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "showdoc/files.h"

namespace showsplicer {

namespace {

constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ULL;   // odd: multiplying by it is reversible
constexpr std::uint64_t kFinal = 0xD6E8FEB86659FD93ULL;  // odd

std::uint64_t word_at(const void* p, std::size_t n) {
    std::uint64_t w = 0;
    if (n > 0) {
        std::memcpy(&w, p, n);
    }
    return w;
}

}  // namespace

// Each step is reversible for a fixed word (xor, multiplication by an odd number, xor with a right
// shift), so two inputs that differ in one word never meet.
void ContentHasher::step(std::uint64_t word) {
    const std::uint64_t h = (state_ ^ word) * kStep;
    state_ = h ^ (h >> 29);
}

void ContentHasher::add(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    size_ += n;
    if (pending_size_ > 0) {
        const std::size_t take = std::min(n, sizeof pending_ - pending_size_);
        std::memcpy(pending_ + pending_size_, p, take);
        pending_size_ += take;
        p += take;
        n -= take;
        if (pending_size_ < sizeof pending_) {
            return;
        }
        step(word_at(pending_, sizeof pending_));
        pending_size_ = 0;
    }
    for (; n >= 8; p += 8, n -= 8) {
        step(word_at(p, 8));
    }
    if (n > 0) {
        std::memcpy(pending_, p, n);
        pending_size_ = n;
    }
}

std::uint64_t ContentHasher::finish() const {
    // The last 0 to 7 bytes, padded with zeros, then the length, which tells how many there were.
    ContentHasher last = *this;
    last.step(word_at(pending_, pending_size_));
    last.step(size_);
    std::uint64_t h = last.state_;
    h ^= h >> 32;
    h *= kFinal;
    return h ^ (h >> 32);
}

std::uint64_t content_hash(std::string_view bytes) {
    ContentHasher hasher;
    hasher.add(bytes);
    return hasher.finish();
}

Fingerprint fingerprint_of(std::string_view bytes) {
    return {static_cast<std::uint64_t>(bytes.size()), content_hash(bytes)};
}

showdoc::Result<Fingerprint> fingerprint_file(const std::filesystem::path& path) {
    ContentHasher hasher;
    std::uint64_t size = 0;
    const showdoc::Status read = showdoc::read_file_chunks(path, [&](std::string_view piece) {
        hasher.add(piece);
        size += piece.size();
    });
    if (!read) {
        return read.failure();
    }
    return Fingerprint{size, hasher.finish()};
}

bool file_matches(const std::filesystem::path& path, const Fingerprint& fingerprint) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size != fingerprint.size) {
        return false;
    }
    const showdoc::Result<Fingerprint> now = fingerprint_file(path);
    return now && *now == fingerprint;
}

}  // namespace showsplicer

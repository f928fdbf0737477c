// The memory of one document: blocks taken from the system (big ones in huge pages where it
// offers them) and handed out front to back, all given back at once when the document goes.
// Given-back big blocks are kept for the next document, so that a program that reads one file
// after another touches the same pages again instead of faulting in fresh ones.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "showdoc/value.h"

#if defined(__SANITIZE_ADDRESS__)
#define SHOWDOC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOWDOC_ASAN 1
#endif
#endif

#if defined(SHOWDOC_ASAN)
#include <sanitizer/asan_interface.h>
// Memory not yet handed out is poisoned, so that AddressSanitizer sees reads and writes past the
// end of what was allocated and into blocks kept for reuse.
#define SHOWDOC_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SHOWDOC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SHOWDOC_POISON(p, n) (static_cast<void>(p), static_cast<void>(n))
#define SHOWDOC_UNPOISON(p, n) (static_cast<void>(p), static_cast<void>(n))
#endif

namespace showdoc::detail {

class Arena {
  public:
    struct Block;  // a piece of memory from the system or the heap; see arena.cpp

    Arena();
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // The number by which the values of this arena find it (arena_of).
    std::uint32_t number() const { return number_; }

    // The document's root value.
    Value& root() { return root_; }

    // bytes of memory aligned for any node.
    void* allocate(std::size_t bytes) {
        constexpr std::uintptr_t kMask = kAlign - 1;
        const auto cursor = reinterpret_cast<std::uintptr_t>(cursor_);
        const auto limit = reinterpret_cast<std::uintptr_t>(limit_);
        const std::uintptr_t at = (cursor + kMask) & ~kMask;
        if (at <= limit && bytes <= limit - at) {
            char* p = cursor_ + (at - cursor);
            cursor_ = p + bytes;
            SHOWDOC_UNPOISON(p, bytes);
            return p;
        }
        return allocate_slow(bytes, kAlign);
    }

    template <class T>
    T* allocate_array(std::size_t n) {
        static_assert(alignof(T) <= kAlign);
        if (n > kMaxAllocation / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocate(n * sizeof(T)));
    }

    // bytes of memory for text, without alignment.
    char* allocate_text(std::size_t bytes) {
        if (bytes <= static_cast<std::size_t>(limit_ - cursor_)) {
            char* p = cursor_;
            cursor_ += bytes;
            SHOWDOC_UNPOISON(p, bytes);
            return p;
        }
        return static_cast<char*>(allocate_slow(bytes, 1));
    }

    // Of the last text allocated, bytes long, only the first used are needed: the rest is given
    // back when nothing was allocated after it.
    void shrink_text(char* text, std::size_t bytes, std::size_t used) {
        if (text + bytes == cursor_ && used <= bytes) {
            cursor_ = text + used;
            SHOWDOC_POISON(cursor_, bytes - used);
        }
    }

    // A copy of text in this arena (a static empty text for an empty one).
    const char* copy_text(std::string_view text);

    // Makes the next block the arena takes at least this big, for a caller that knows roughly
    // how much it will allocate.
    void expect(std::size_t bytes) { expected_ = bytes; }

    // Keeps the bytes a document was read from; its strings may point into them.
    void adopt_source(std::unique_ptr<char[]> bytes, std::size_t size) {
        source_ = std::move(bytes);
        source_size_ = size;
    }
    std::string_view source() const { return {source_.get(), source_size_}; }

    // More than any machine can give at once.
    static constexpr std::size_t kMaxAllocation = std::size_t{1} << (sizeof(std::size_t) * 8 - 2);

  private:
    static constexpr std::size_t kAlign = 8;

    void* allocate_slow(std::size_t bytes, std::size_t align);

    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    Block* blocks_ = nullptr;   // the newest block, linked to the older ones
    std::size_t taken_ = 0;     // bytes of all blocks, for the size of the next one
    std::size_t expected_ = 0;  // see expect()
    std::unique_ptr<char[]> source_;
    std::size_t source_size_ = 0;
    const std::uint32_t number_;
    Value root_;
};

// What the library's own code needs of the model's private parts.
struct Access {
    static ValueData& data(Value& v) { return v.d_; }
    static const ValueData& data(const Value& v) { return v.d_; }

    static Value* construct_value(void* place, const ValueData& data) {
        return new (place) Value(data);
    }
    // plain_key: the key needs no escape in a string literal (see plain_key()).
    static Member* construct_member(void* place, std::string_view key, const ValueData& data,
                                    bool plain_key = false) {
        return new (place) Member(key, data, plain_key);
    }
    // Whether a member's key is known to need no escape in a string literal: the writer then
    // writes it as it is. Unknown (false) for keys not read from a text.
    static bool plain_key(const Member& m) { return (m.key_size_ & Member::kPlainKey) != 0; }
    static Array* construct_array(void* place, Arena* arena) { return new (place) Array(arena); }
    static Object* construct_object(void* place, Arena* arena) { return new (place) Object(arena); }
    // Gives an array or object its elements or members, constructed by the caller, with no room
    // beyond them.
    static void adopt_elements(Array& array, Value* data, std::size_t n) {
        array.data_ = data;
        array.size_ = n;
        array.capacity_ = n;
    }
    static void adopt_members(Object& object, Member* data, std::size_t n) {
        object.data_ = data;
        object.size_ = n;
        object.capacity_ = n;
    }

    // An array's elements as they are: nullptr for a packed array, whose packed() they are.
    static const Value* elements(const Array& array) { return array.data_; }
    static const std::int32_t* packed(const Array& array) { return array.packed_; }
    // Gives an array n packed elements (PackedElement), which stay where they are.
    static void adopt_packed(Array& array, const std::int32_t* packed, std::size_t n) {
        array.data_ = nullptr;
        array.packed_ = packed;
        array.size_ = n;
        array.capacity_ = 0;
    }

    static Arena& arena_of(Document& document) { return *document.arena_; }
    static const Arena& arena_of(const Document& document) { return *document.arena_; }
};

// The parts of a value's bits besides the type (see ValueData).
inline constexpr int kArenaShift = 4;
inline constexpr std::uint64_t kArenaMask = 0xFFFFFF;
// Strings and whole numbers whose text is longer than this don't fit a value.
inline constexpr std::uint64_t kMaxTextSize = (std::uint64_t{1} << (64 - kTextSizeShift)) - 1;

// The bits of a value of type t in the arena numbered arena whose text is size bytes long.
inline std::uint64_t value_bits(Value::Type t, std::uint32_t arena, std::size_t size = 0) {
    return static_cast<std::uint64_t>(t) | (std::uint64_t{arena} << kArenaShift) |
           (static_cast<std::uint64_t>(size) << kTextSizeShift);
}

inline std::uint32_t arena_number(const ValueData& v) {
    return static_cast<std::uint32_t>((v.bits >> kArenaShift) & kArenaMask);
}

// A packed element of an array (Array): a whole number of at most nine digits as itself, null,
// false and true as three numbers below those.
struct PackedElement {
    static constexpr std::int32_t kNull = INT32_MIN;
    static constexpr std::int32_t kFalse = INT32_MIN + 1;
    static constexpr std::int32_t kTrue = INT32_MIN + 2;
    static constexpr std::int32_t kLimit = 999'999'999;  // the biggest magnitude packed

    // The canonical digits of a packed whole number e (at most 10 bytes) at out; returns their
    // end.
    static char* put_digits(char* out, std::int32_t e) {
        std::uint32_t magnitude = static_cast<std::uint32_t>(e);
        if (e < 0) {
            *out++ = '-';
            magnitude = 0u - magnitude;
        }
        if (magnitude < 10) {
            *out++ = static_cast<char>('0' + magnitude);
            return out;
        }
        char digits[10];
        char* p = digits + sizeof digits;
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = p[i];
        return out + n;
    }
};

// The value a packed element stands for, in arena (a whole number's digits go into it).
ValueData unpacked(std::int32_t element, Arena& arena);

// The arena of the document a value belongs to.
Arena& arena_of(const ValueData& v);

// A deep copy of source for a value in arena, which takes every node and container of the copy
// and the text of every string and key unless source belongs to arena already. Reads source
// only; uses no recursion.
ValueData copy_value(const Value& source, Arena& arena);

}  // namespace showdoc::detail

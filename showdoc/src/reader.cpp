// The reader: strict UTF-8 JSON plus the literals NaN, Infinity and -Infinity, without recursion.
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include "arena.h"
#include "files_internal.h"
#include "scan.h"
#include "showdoc/json.h"
#include "utf8.h"

namespace showdoc {

namespace {

// Bytes that end the plain run of a string: quote, backslash, control characters and non-ASCII.
constexpr auto kStringStop = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = true;
    for (int c = 0x80; c < 0x100; ++c)
        t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

// Keys of one object mostly differ in length or in their first byte.
bool same_key(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// One of 64 bits for a key, from its length and its first and last bytes: keys with different
// bits differ.
std::uint64_t key_bit(std::string_view key) {
    const auto byte = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)); };
    const std::size_t mix =
        key.size() * 7 + (key.empty() ? 0 : byte(key.front()) + 3 * byte(key.back()));
    return std::uint64_t{1} << (mix & 63);
}

using detail::before_first_mark;
using detail::kHighs;
using detail::kOnes;
using detail::load8;

// The bytes before the first one that isn't a space.
std::size_t leading_spaces(std::uint64_t w) {
    const std::uint64_t other = w ^ (' ' * kOnes);  // zero where a space is
    return before_first_mark(((other | ((other & ~kHighs) + ~kHighs)) & kHighs));
}

// The plain run of a string from q on: the first byte at or after q, before limit, that is a
// quote, a backslash, a control character or a byte of a multi-byte character (limit if none).
// Eight bytes at a time, then one by one.
const char* plain_run_end(const char* q, const char* limit) {
    while (limit - q >= 8) {
        const std::uint64_t w = load8(q);
        const std::size_t plain =
            before_first_mark((w & kHighs) | detail::bytes_below_space(w) |
                              detail::bytes_equal(w, '"') | detail::bytes_equal(w, '\\'));
        q += plain;
        if (plain < 8)
            break;
    }
    while (q < limit && !kStringStop[static_cast<unsigned char>(*q)])
        ++q;
    return q;
}

// The closing quote of a string whose text goes on from q, where an escape may begin (a
// backslash and the byte after it are skipped): the first quote that isn't escaped, or limit.
const char* closing_quote(const char* q, const char* limit) {
    for (;;) {
        while (limit - q >= 8) {
            const std::uint64_t w = load8(q);
            const std::size_t plain =
                before_first_mark(detail::bytes_equal(w, '"') | detail::bytes_equal(w, '\\'));
            q += plain;
            if (plain < 8)
                break;
        }
        if (q >= limit)
            return limit;
        if (*q == '"')
            return q;
        q += *q == '\\' ? 2 : 1;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A double from a literal that std::from_chars found out of range: strtod in the "C" locale gives
// infinity for too big a magnitude, zero for too small, and the nearest subnormal in between.
double parse_double_slow(const char* first, const char* last) {
    const std::string literal(first, last);
#if defined(_WIN32)
    static const _locale_t c_locale = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(literal.c_str(), nullptr, c_locale);
#else
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    if (c_locale == static_cast<locale_t>(0))
        return std::strtod(literal.c_str(), nullptr);  // the "C" locale always exists: not reached
    return strtod_l(literal.c_str(), nullptr, c_locale);
#endif
}

// Whether a number's literal has a digit other than 0 before its exponent.
bool has_significant_digit(const char* first, const char* last) {
    for (const char* p = first; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '1' && *p <= '9')
            return true;
    }
    return false;
}

using detail::Access;
using detail::Arena;

// Whether double arithmetic rounds each operation to double precision (SSE2 and every 64-bit
// target; not the old x87 unit), as the reader's quick way to a double needs.
constexpr bool kExactDivision = FLT_EVAL_METHOD == 0;
using detail::value_bits;
using detail::ValueData;

class Parser {
  public:
    // With text_is_kept the strings, keys and whole numbers of the tree point into text, which
    // the caller keeps as long as the tree; without, their text is copied into the arena.
    Parser(std::string_view text, Arena& arena, bool text_is_kept)
        : begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          arena_(arena),
          arena_number_(arena.number()),
          text_is_kept_(text_is_kept) {}

    // Parses the whole text into out; false on a failure, which failure() then describes.
    bool run(ValueData& out);
    Failure failure() const;

  private:
    struct Level {
        bool is_object;
        std::size_t start;  // first element or member of this level on the scratch stack
        std::size_t slot;   // where the container goes: its place on the enclosing level's stack
        // An array whose elements so far all have a packed form keeps them packed, from
        // packed_start on the packed scratch stack (and none on the other).
        bool packing = false;
        std::size_t packed_start = 0;
    };
    // A whole number small enough to be packed, as parse_number found it.
    struct Small {
        bool taken = false;
        std::int32_t value = 0;
    };
    struct PendingMember {
        std::string_view key;
        ValueData value;
        bool plain_key = false;  // needs no escape in a string literal
    };

    void skip_space() {
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c > ' ') {
                return;  // mostly: nothing to skip
            } else if (c == ' ') {
                ++p_;
                // Indentation: the spaces after the first, eight at a time (a single space, as
                // after a colon, needs no look at eight bytes).
                if (p_ < end_ && *p_ == ' ') {
                    while (end_ - p_ >= 8) {
                        const std::size_t spaces = leading_spaces(load8(p_));
                        p_ += spaces;
                        if (spaces < 8)
                            break;
                    }
                }
            } else if (c == '\n' || c == '\r' || c == '\t') {
                ++p_;
            } else {
                return;
            }
        }
    }

    bool fail(const char* at, std::string message) {
        if (error_.empty()) {
            error_at_ = at;
            error_ = std::move(message);
        }
        return false;
    }

    // A failure at an unexpected byte: names invalid UTF-8 as such.
    bool fail_unexpected(const char* at, std::string message) {
        if (at < end_ && static_cast<unsigned char>(*at) >= 0x80 &&
            utf8_sequence_length(at, end_) == 0)
            return fail(at, "invalid UTF-8 byte sequence");
        return fail(at, std::move(message));
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) >= word.size() &&
            std::memcmp(p_, word.data(), word.size()) == 0) {
            p_ += word.size();
            return true;
        }
        return false;
    }

    // Text of the tree: the bytes in place when the text is kept, else a copy in the arena.
    std::string_view keep(const char* first, const char* last) {
        const std::string_view text(first, static_cast<std::size_t>(last - first));
        return text_is_kept_ ? text : std::string_view(arena_.copy_text(text), text.size());
    }

    void set(ValueData& v, Value::Type type) const { v.bits = value_bits(type, arena_number_); }
    void set_text(ValueData& v, Value::Type type, std::string_view text) const {
        v.bits = value_bits(type, arena_number_, text.size());
        v.text = text.data();
    }
    void set_double(ValueData& v, double d) const {
        v.bits = value_bits(Value::Type::Double, arena_number_);
        v.number = d;
    }

    bool parse_string(std::string_view& out, bool* plain = nullptr);
    bool parse_string_rest(std::string_view& out, const char* q, bool* plain);
    bool parse_escape(char*& out);
    bool parse_number(ValueData& out, Small* small = nullptr);
    bool parse_key();
    bool parse_scalar(ValueData& out);
    // Where parse_packed_elements left off.
    enum class Step { Failed, AtValue, AfterValue };
    Step parse_packed_elements(Level& level);
    bool parse_packed_element(Level& level);
    void unpack_level(Level& level);
    void close_array(std::size_t start, ValueData& out);
    void close_packed_array(std::size_t start, ValueData& out);
    void close_object(std::size_t start, ValueData& out);
    std::size_t drop_repeated_keys(PendingMember* members, std::size_t n);

    const char* begin_;
    const char* p_;
    const char* end_;
    Arena& arena_;
    const std::uint32_t arena_number_;
    const bool text_is_kept_;
    std::string error_;
    const char* error_at_ = nullptr;

    std::vector<Level> levels_;
    std::vector<ValueData> elements_;     // elements of the open arrays
    std::vector<std::int32_t> packed_;    // packed elements of the open arrays that are packing
    std::vector<PendingMember> members_;  // members of the open objects
    std::vector<std::uint32_t> seen_;     // hash table of the keys of a big object being closed
};

// With plain, whether the string needs no escape in a string literal (it had no escape, so it
// holds no quote, backslash or control character) goes there.
bool Parser::parse_string(std::string_view& out, bool* plain) {
    const char* start = p_ + 1;
    const char* q = plain_run_end(start, end_);
    if (q < end_ && *q == '"' && static_cast<std::size_t>(q - start) <= detail::kMaxTextSize) {
        p_ = q + 1;
        out = keep(start, q);
        if (plain != nullptr)
            *plain = true;
        return true;
    }
    return parse_string_rest(out, q, plain);
}

// The rest of a string whose plain run ends at q with something other than its closing quote.
bool Parser::parse_string_rest(std::string_view& out, const char* q, bool* plain) {
    const char* open = p_;
    const char* start = p_ + 1;
    // As long as there is no escape, the string is the text between the quotes.
    for (;;) {
        q = plain_run_end(q, end_);
        if (q >= end_)
            return fail(open, "string not closed before the end of the text");
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"') {
            if (static_cast<std::size_t>(q - start) > detail::kMaxTextSize)
                return fail(open, "string of 64 GiB or more");
            p_ = q + 1;
            out = keep(start, q);
            if (plain != nullptr)
                *plain = true;
            return true;
        }
        if (c == '\\')
            break;
        if (c < 0x20)
            return fail(q, "control character in a string (it must be written as an escape)");
        const std::size_t n = utf8_sequence_length(q, end_);
        if (n == 0)
            return fail(q, "invalid UTF-8 byte sequence");
        q += n;
    }
    // An escape: the string is decoded straight into the arena. An escape is never shorter than
    // what it stands for, so the string's length in the text is room enough; the end of that
    // room goes back once the string is decoded.
    const char* close = closing_quote(q, end_);
    // Without a closing quote the decoding finds the first fault, as it would with one.
    const bool closed = close < end_;
    const std::size_t room = static_cast<std::size_t>(close - start);
    char* const text = arena_.allocate_text(room);
    char* out_end = text;
    std::memcpy(out_end, start, static_cast<std::size_t>(q - start));
    out_end += q - start;
    p_ = q;
    for (;;) {
        if (p_ >= close) {
            if (!closed)
                return fail(open, "string not closed before the end of the text");
            const auto size = static_cast<std::size_t>(out_end - text);
            arena_.shrink_text(text, room, size);
            if (size > detail::kMaxTextSize)
                return fail(open, "string of 64 GiB or more");
            ++p_;
            out = std::string_view(size == 0 ? "" : text, size);
            return true;
        }
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '\\') {
            if (!parse_escape(out_end))
                return false;
        } else if (c < 0x20) {
            return fail(p_, "control character in a string (it must be written as an escape)");
        } else if (c < 0x80) {
            const char* run = p_;
            p_ = plain_run_end(p_, close);
            std::memcpy(out_end, run, static_cast<std::size_t>(p_ - run));
            out_end += p_ - run;
        } else {
            const std::size_t n = utf8_sequence_length(p_, end_);
            if (n == 0)
                return fail(p_, "invalid UTF-8 byte sequence");
            std::memcpy(out_end, p_, n);
            out_end += n;
            p_ += n;
        }
    }
}

// Decodes the escape at p_ to out, which it moves past what it wrote (never more bytes than the
// escape takes in the text).
bool Parser::parse_escape(char*& out) {
    const char* at = p_;
    if (end_ - p_ < 2)
        return fail(at, "string not closed before the end of the text");
    const char e = p_[1];
    p_ += 2;
    switch (e) {
        case '"':
            *out++ = '"';
            return true;
        case '\\':
            *out++ = '\\';
            return true;
        case '/':
            *out++ = '/';
            return true;
        case 'b':
            *out++ = '\b';
            return true;
        case 'f':
            *out++ = '\f';
            return true;
        case 'n':
            *out++ = '\n';
            return true;
        case 'r':
            *out++ = '\r';
            return true;
        case 't':
            *out++ = '\t';
            return true;
        case 'u':
            break;
        default:
            return fail(at, "invalid escape sequence in a string");
    }
    auto read_hex4 = [this](std::uint32_t& value) {
        if (end_ - p_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex_value(p_[i]);
            if (h < 0)
                return false;
            value = value * 16 + static_cast<std::uint32_t>(h);
        }
        p_ += 4;
        return true;
    };
    std::uint32_t cp = 0;
    if (!read_hex4(cp))
        return fail(at, "invalid \\u escape (four hexadecimal digits expected)");
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        return fail(at, "\\u escape of a lone low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        std::uint32_t low = 0;
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
            return fail(at, "\\u escape of a lone high surrogate");
        p_ += 2;
        if (!read_hex4(low))
            return fail(p_ - 2, "invalid \\u escape (four hexadecimal digits expected)");
        if (low < 0xDC00 || low > 0xDFFF)
            return fail(at, "\\u escape of a lone high surrogate");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    out = put_utf8(out, cp);
    return true;
}

// With small, a whole number of at most nine digits goes there instead of into out.
bool Parser::parse_number(ValueData& out, Small* small) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) {
        ++p_;
        if (p_ < end_ && *p_ == 'I') {
            if (!literal("Infinity"))
                return fail(start, "invalid number");
            set_double(out, -std::numeric_limits<double>::infinity());
            return true;
        }
    }
    // The digits are also summed up, for the quick way to a double below.
    std::uint64_t digits = 0;
    std::size_t count = 0;
    const auto take_digits = [&] {
        for (; p_ < end_ && is_digit(*p_); ++p_, ++count)
            digits = digits * 10 + static_cast<std::uint64_t>(*p_ - '0');
    };
    if (p_ >= end_ || !is_digit(*p_))
        return fail(start, "invalid number");
    if (*p_ == '0') {
        ++p_;
        ++count;
        if (p_ < end_ && is_digit(*p_))
            return fail(start, "invalid number (leading zero)");
    } else {
        take_digits();
    }
    std::size_t fraction = 0;
    bool is_double = false;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ >= end_ || !is_digit(*p_))
            return fail(start, "invalid number (digits expected after the decimal point)");
        const std::size_t whole = count;
        take_digits();
        fraction = count - whole;
        is_double = true;
    }
    bool has_exponent = false;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (p_ >= end_ || !is_digit(*p_))
            return fail(start, "invalid number (digits expected in the exponent)");
        while (p_ < end_ && is_digit(*p_))
            ++p_;
        is_double = true;
        has_exponent = true;
    }
    if (!is_double) {
        if (small != nullptr && count <= 9) {
            const auto magnitude = static_cast<std::int32_t>(digits);
            small->taken = true;
            small->value = negative ? -magnitude : magnitude;
            return true;
        }
        if (static_cast<std::size_t>(p_ - start) > detail::kMaxTextSize)
            return fail(start, "whole number of 64 GiB or more");
        if (p_ - start == 2 && negative && start[1] == '0')
            set_text(out, Value::Type::Integer, "0");
        else
            set_text(out, Value::Type::Integer, keep(start, p_));
        return true;
    }
    // Up to 15 digits and 22 decimals without an exponent: the digits and the power of ten are
    // both exact doubles, so one division rounds exactly as reading the whole text would.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (kExactDivision && !has_exponent && count <= 15 && fraction < std::size(kPowersOfTen)) {
        const double d = static_cast<double>(digits) / kPowersOfTen[fraction];
        set_double(out, negative ? -d : d);
        return true;
    }
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range)
        d = parse_double_slow(start, p_);
    else if (ec != std::errc() || ptr != p_)
        return fail(start, "invalid number");
    // Beyond the range of a double the number would become infinity or zero, and infinity isn't
    // JSON: such a literal is kept as it was written, as whole numbers keep all their digits.
    if (std::isinf(d) || (d == 0.0 && has_significant_digit(start, p_))) {
        if (static_cast<std::size_t>(p_ - start) > detail::kMaxTextSize)
            return fail(start, "number of 64 GiB or more");
        set_text(out, Value::Type::Double, keep(start, p_));
        return true;
    }
    set_double(out, d);
    return true;
}

// A member key and its colon; pushes the member with a null value.
bool Parser::parse_key() {
    skip_space();
    if (p_ >= end_)
        return fail(p_, "expected a member key in double quotes, found the end of the text");
    if (*p_ != '"')
        return fail_unexpected(p_, "expected a member key in double quotes");
    PendingMember& m = members_.emplace_back();
    if (!parse_string(m.key, &m.plain_key))
        return false;
    set(m.value, Value::Type::Null);
    skip_space();
    if (p_ >= end_)
        return fail(p_, "expected ':' after an object member's key, found the end of the text");
    if (*p_ != ':')
        return fail_unexpected(p_, "expected ':' after an object member's key");
    ++p_;
    return true;
}

bool Parser::parse_scalar(ValueData& out) {
    const char* at = p_;
    switch (*p_) {
        case '"': {
            std::string_view s;
            if (!parse_string(s))
                return false;
            set_text(out, Value::Type::String, s);
            return true;
        }
        case 't':
            if (literal("true")) {
                set(out, Value::Type::Bool);
                out.flag = true;
                return true;
            }
            break;
        case 'f':
            if (literal("false")) {
                set(out, Value::Type::Bool);
                out.flag = false;
                return true;
            }
            break;
        case 'n':
            if (literal("null")) {
                set(out, Value::Type::Null);
                return true;
            }
            break;
        case 'N':
            if (literal("NaN")) {
                set_double(out, std::numeric_limits<double>::quiet_NaN());
                return true;
            }
            break;
        case 'I':
            if (literal("Infinity")) {
                set_double(out, std::numeric_limits<double>::infinity());
                return true;
            }
            break;
        default:
            if (*p_ == '-' || is_digit(*p_))
                return parse_number(out);
            break;
    }
    return fail_unexpected(at, "expected a value");
}

// The next element of an array that is packing, which is not an array, object or string: packed
// when it has a packed form, else the array's elements so far are unpacked and it is added to
// them.
bool Parser::parse_packed_element(Level& level) {
    using detail::PackedElement;
    ValueData value;
    const char c = *p_;
    if (c == '-' || is_digit(c)) {
        // Quickly: a whole number of one to nine digits without a leading zero, which nothing
        // that makes a number follows. Anything else takes the general way, which also names
        // the faults.
        const char* digits = p_ + (c == '-' ? 1 : 0);
        const char* q = digits;
        std::int64_t n = 0;  // ten digits at the most
        while (q < end_ && q - digits < 10 && is_digit(*q)) {
            n = n * 10 + (*q - '0');
            ++q;
        }
        const std::ptrdiff_t count = q - digits;
        if (count >= 1 && count <= 9 && (count == 1 || *digits != '0') &&
            (q == end_ || (*q != '.' && *q != 'e' && *q != 'E' && !is_digit(*q)))) {
            p_ = q;
            packed_.push_back(static_cast<std::int32_t>(c == '-' ? -n : n));
            return true;
        }
        Small small;
        if (!parse_number(value, &small))
            return false;
        if (small.taken) {
            packed_.push_back(small.value);
            return true;
        }
    } else if (c == 'n' && literal("null")) {
        packed_.push_back(PackedElement::kNull);
        return true;
    } else if (c == 't' && literal("true")) {
        packed_.push_back(PackedElement::kTrue);
        return true;
    } else if (c == 'f' && literal("false")) {
        packed_.push_back(PackedElement::kFalse);
        return true;
    } else if (!parse_scalar(value)) {
        return false;
    }
    unpack_level(level);
    elements_.push_back(value);
    return true;
}

// The elements of an array that is packing, one after the other with the commas between them,
// from the one at p_ (not an array, object or string) on. Stops after a comma where the next
// value starts (AtValue), or after an element that no comma follows or that unpacked the array
// (AfterValue).
Parser::Step Parser::parse_packed_elements(Level& level) {
    for (;;) {
        if (!parse_packed_element(level))
            return Step::Failed;
        if (!level.packing)
            return Step::AfterValue;
        skip_space();
        if (p_ >= end_ || *p_ != ',')
            return Step::AfterValue;
        ++p_;
        skip_space();
        if (p_ >= end_)
            return Step::AtValue;
        const char c = *p_;
        if (c == '[' || c == '{' || c == '"')
            return Step::AtValue;
    }
}

// The level's packed elements as values on the scratch stack, where its next ones go.
void Parser::unpack_level(Level& level) {
    for (std::size_t i = level.packed_start; i < packed_.size(); ++i)
        elements_.push_back(detail::unpacked(packed_[i], arena_));
    packed_.resize(level.packed_start);
    level.packing = false;
}

// Makes out the array of the packed elements from start on, which leave the packed scratch
// stack. The array and its elements take one piece of the arena.
void Parser::close_packed_array(std::size_t start, ValueData& out) {
    const std::size_t n = packed_.size() - start;
    void* memory = arena_.allocate(sizeof(Array) + n * sizeof(std::int32_t));
    Array* array = Access::construct_array(memory, &arena_);
    auto* data = reinterpret_cast<std::int32_t*>(array + 1);
    std::memcpy(data, packed_.data() + start, n * sizeof(std::int32_t));
    Access::adopt_packed(*array, data, n);
    packed_.resize(start);
    set(out, Value::Type::Array);
    out.array = array;
}

// Makes out the array of the elements from start on, which leave the scratch stack. The array
// and its elements take one piece of the arena.
void Parser::close_array(std::size_t start, ValueData& out) {
    const std::size_t n = elements_.size() - start;
    void* memory = arena_.allocate(sizeof(Array) + n * sizeof(Value));
    Array* array = Access::construct_array(memory, &arena_);
    auto* data = reinterpret_cast<Value*>(array + 1);
    for (std::size_t i = 0; i < n; ++i)
        Access::construct_value(data + i, elements_[start + i]);
    Access::adopt_elements(*array, data, n);
    elements_.resize(start);
    set(out, Value::Type::Array);
    out.array = array;
}

// Makes out the object of the members from start on, which leave the scratch stack.
void Parser::close_object(std::size_t start, ValueData& out) {
    const std::size_t n = drop_repeated_keys(members_.data() + start, members_.size() - start);
    void* memory = arena_.allocate(sizeof(Object) + n * sizeof(Member));
    Object* object = Access::construct_object(memory, &arena_);
    auto* data = reinterpret_cast<Member*>(object + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const PendingMember& m = members_[start + i];
        Access::construct_member(data + i, m.key, m.value, m.plain_key);
    }
    Access::adopt_members(*object, data, n);
    members_.resize(start);
    set(out, Value::Type::Object);
    out.object = object;
}

// Leaves one member per key, at the place of the key's first occurrence with the value of its
// last; returns how many members are left at the front.
std::size_t Parser::drop_repeated_keys(PendingMember* members, std::size_t n) {
    if (n < 2)
        return n;
    std::size_t kept = 0;
    if (n <= 16) {
        // A bit per key from its length and ends: a key whose bit no key before it had set is
        // new without a search.
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view key = members[i].key;
            const std::uint64_t bit = key_bit(key);
            std::size_t found = kept;
            if ((seen & bit) != 0) {
                for (std::size_t j = 0; j < kept; ++j) {
                    if (same_key(members[j].key, key)) {
                        found = j;
                        break;
                    }
                }
            }
            seen |= bit;
            if (found < kept)
                members[found].value = members[i].value;
            else if (kept++ != i)
                members[kept - 1] = members[i];
        }
        return kept;
    }
    std::size_t capacity = 16;
    while (capacity < n * 2)
        capacity *= 2;
    seen_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t slot = hash(members[i].key) & mask;
        while (seen_[slot] != 0 && members[seen_[slot] - 1].key != members[i].key)
            slot = (slot + 1) & mask;
        if (seen_[slot] != 0) {
            members[seen_[slot] - 1].value = members[i].value;
        } else {
            members[kept] = members[i];
            seen_[slot] = static_cast<std::uint32_t>(++kept);
        }
    }
    return kept;
}

bool Parser::run(ValueData& out) {
    if (end_ - begin_ >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0)
        return fail(begin_, "the text starts with a byte-order mark, which is not allowed");
    constexpr std::size_t kTop = static_cast<std::size_t>(-1);
    for (;;) {
        // A value starts here. It goes straight into its place: the next element of the open
        // array, the member whose key was just read, or out.
        skip_space();
        if (p_ >= end_)
            return fail(p_, "expected a value, found the end of the text");
        ValueData* place = &out;
        std::size_t slot = kTop;
        const char c = *p_;
        bool packed = false;
        if (!levels_.empty()) {
            Level& top = levels_.back();
            if (top.is_object) {
                slot = members_.size() - 1;
                place = &members_.back().value;
            } else if (top.packing && c != '[' && c != '{' && c != '"') {
                const Step step = parse_packed_elements(top);
                if (step == Step::Failed)
                    return false;
                if (step == Step::AtValue)
                    continue;
                packed = true;
            } else {
                if (top.packing)
                    unpack_level(top);
                slot = elements_.size();
                place = &elements_.emplace_back();
            }
        }
        if (packed) {
            // In its place already.
        } else if (c == '[' || c == '{') {
            if (levels_.size() >= kMaxDepth)
                return fail(p_, "arrays and objects nested deeper than " +
                                    std::to_string(kMaxDepth) + " levels");
            ++p_;
            skip_space();
            if (c == '[') {
                if (p_ < end_ && *p_ == ']') {
                    ++p_;
                    close_array(elements_.size(), *place);
                } else {
                    levels_.push_back({false, elements_.size(), slot, true, packed_.size()});
                    continue;
                }
            } else {
                if (p_ < end_ && *p_ == '}') {
                    ++p_;
                    close_object(members_.size(), *place);
                } else {
                    levels_.push_back({true, members_.size(), slot, false, 0});
                    if (!parse_key())
                        return false;
                    continue;
                }
            }
        } else if (!parse_scalar(*place)) {
            return false;
        }

        // A value is complete: a comma follows, or the end of its container, which completes
        // that one in turn.
        bool next_value = false;
        while (!levels_.empty()) {
            const Level top = levels_.back();
            skip_space();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                if (top.is_object && !parse_key())
                    return false;
                next_value = true;
                break;
            }
            const char close = top.is_object ? '}' : ']';
            if (p_ < end_ && *p_ == close) {
                ++p_;
                levels_.pop_back();
                ValueData& container = levels_.empty()            ? out
                                       : levels_.back().is_object ? members_[top.slot].value
                                                                  : elements_[top.slot];
                if (top.is_object)
                    close_object(top.start, container);
                else if (top.packing)
                    close_packed_array(top.packed_start, container);
                else
                    close_array(top.start, container);
                continue;
            }
            const char* what = top.is_object ? "expected ',' or '}' after an object member"
                                             : "expected ',' or ']' after an array element";
            if (p_ >= end_)
                return fail(p_, std::string(what) + ", found the end of the text");
            return fail_unexpected(p_, what);
        }
        if (next_value)
            continue;
        // The top-level value is complete.
        skip_space();
        if (p_ < end_)
            return fail_unexpected(p_, "unexpected text after the document's value");
        return true;
    }
}

// "line L, column C: message"; lines end at LF, CR LF or CR, and columns count characters.
Failure Parser::failure() const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (const char* q = begin_; q < error_at_; ++q) {
        const char c = *q;
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c == '\r') {
            if (q + 1 < error_at_ && q[1] == '\n')
                ++q;
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    Failure f;
    f.description =
        "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + error_;
    f.line = line;
    f.column = column;
    f.kind = FailureKind::Syntax;
    f.reason = error_;
    return f;
}

// Room for the tree of a text of this size: the nodes take about as many bytes as the text (a
// little more when the strings are copied too). Asking for more costs no memory that isn't used.
std::size_t expected_tree_bytes(std::size_t text_size) {
    return text_size / 2 * 3 + 1024;
}

// Parses a file's bytes into a document that keeps them.
Result<Document> document_of(FileBuffer bytes) {
    Document document;
    detail::Arena& arena = Access::arena_of(document);
    arena.expect(expected_tree_bytes(bytes.size));
    arena.adopt_source(std::move(bytes.data), bytes.size);
    Parser parser(arena.source(), arena, true);
    if (!parser.run(Access::data(document.root())))
        return parser.failure();
    return document;
}

}  // namespace

Result<Document> parse_json(std::string_view text) {
    Document document;
    detail::Arena& arena = Access::arena_of(document);
    arena.expect(expected_tree_bytes(text.size()));
    Parser parser(text, arena, false);
    if (!parser.run(Access::data(document.root())))
        return parser.failure();
    return document;
}

Result<Document> read_json(const std::filesystem::path& path) {
    Result<FileBuffer> bytes = read_file_buffer(path);
    if (!bytes)
        return bytes.failure();
    return document_of(std::move(bytes).value());
}

Result<Document> read_json(ShowFile& file) {
    return document_of(take_bytes(file));
}

}  // namespace showdoc

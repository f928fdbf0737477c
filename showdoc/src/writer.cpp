// The writer: one fixed layout (and its one-line form for labels), produced without recursion
// into a buffer that is handed on in chunks.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "arena.h"
#include "files_internal.h"
#include "scan.h"
#include "showdoc/json.h"

namespace showdoc {

namespace {

// A file's text is handed on in chunks of about this size, small enough to stay in the
// processor's cache; text for memory in smaller ones.
constexpr std::size_t kFileChunk = std::size_t{256} << 10;
constexpr std::size_t kTextChunk = std::size_t{16} << 10;
// Strings, keys and numbers' digits longer than this are written in pieces of this size, so that
// the writer's buffer never grows with the longest of them (escaped, a string may take six times
// its size).
constexpr std::size_t kPiece = std::size_t{4} << 10;

// Bytes that a string can't hold as themselves: quote, backslash and control characters.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

// Writes the characters of s as a string literal holds them, escaped where needed, at out, which
// has room for 6 * s.size() bytes; returns the end of what was written.
char* put_escaped(char* out, std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        // Eight bytes at a time, copied whole: those before the first that needs an escape count.
        while (end - p >= 8) {
            const std::uint64_t w = detail::load8(p);
            const std::size_t plain = detail::before_first_mark(detail::bytes_below_space(w) |
                                                                detail::bytes_equal(w, '"') |
                                                                detail::bytes_equal(w, '\\'));
            std::memcpy(out, p, 8);
            p += plain;
            out += plain;
            if (plain < 8)
                break;
        }
        while (p < end && !kNeedsEscape[static_cast<unsigned char>(*p)])
            *out++ = *p++;
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        *out++ = '\\';
        switch (c) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                std::memcpy(out, escape, 5);
                out += 5;
                break;
            }
        }
    }
    return out;
}

// Writes s as a string literal at out, which has room for 6 * s.size() + 2 bytes; returns the
// end of what was written.
char* put_string(char* out, std::string_view s) {
    *out++ = '"';
    out = put_escaped(out, s);
    *out++ = '"';
    return out;
}

// Writes text at out. Keys and numbers are mostly short: up to 16 bytes are copied in two
// pieces of a fixed size that may overlap, which the compiler copies without a call.
char* put(char* out, std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(out, p, 8);
        std::memcpy(out + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, p, 4);
        std::memcpy(out + n - 4, p + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = p[i];
    } else {
        std::memcpy(out, p, n);
    }
    return out + n;
}

// Room a double's text may take.
constexpr std::size_t kDoubleRoom = 32;

// Writes a decimal: the digits of n with a decimal point before the last `fraction` of them.
char* put_decimal(char* out, std::uint64_t n, std::size_t fraction) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    const std::size_t length = static_cast<std::size_t>(r.ptr - digits);
    if (fraction == 0) {
        out = put(out, {digits, length});
        return put(out, ".0");
    }
    if (length > fraction) {
        out = put(out, {digits, length - fraction});
        *out++ = '.';
        return put(out, {digits + length - fraction, fraction});
    }
    out = put(out, "0.");
    std::memset(out, '0', fraction - length);
    return put(out + fraction - length, {digits, length});
}

// The common doubles of show files (0.25, 12.5, 0.37, 300.0) quickly: d as a decimal with at
// most six digits after the point and at most 15 significant digits, when it is one exactly, and
// nullptr otherwise. Two different decimals of 15 significant digits or fewer never read as the
// same double, so such a decimal is the shortest text that reads back as d: the same text the
// general way below finds. Only for fixed notation: 1e-4 <= |d| < 1e15.
//
// One division tells: with the most decimals k that keep the scaled number below 1e15. A decimal
// of fewer decimals that is d is one of k decimals too (its digits followed by zeros, still an
// exact double), and scaling d rounds to exactly those digits, as they are far below 2^51. So
// when k decimals are not d, fewer aren't either; when they are, the fewest are those without
// the trailing zeros.
char* put_short_decimal(char* out, double d) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = std::fabs(d);
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return nullptr;
    std::size_t k = std::size(kPowersOfTen) - 1;
    while (k > 0 && magnitude * kPowersOfTen[k] >= 1e15)
        --k;
    const double scaled = magnitude * kPowersOfTen[k];
    auto n = static_cast<std::uint64_t>(scaled + 0.5);
    // Both are exact, so the division rounds as reading the decimal's text would.
    if (static_cast<double>(n) / kPowersOfTen[k] != magnitude)
        return nullptr;
    if (k >= 4 && n % 10000 == 0) {
        n /= 10000;
        k -= 4;
    }
    while (k > 0 && n % 10 == 0) {
        n /= 10;
        --k;
    }
    if (d < 0)
        *out++ = '-';
    return put_decimal(out, n, k);
}

// Writes the shortest text that reads back as d: fixed notation for decimal exponents -4 to 15,
// else scientific with a signed exponent of at least two digits. out has kDoubleRoom bytes.
char* put_double(char* out, double d) {
    if (std::isnan(d))
        return put(out, "NaN");
    if (std::isinf(d))
        return put(out, d < 0 ? "-Infinity" : "Infinity");
    if (d == 0.0)
        return put(out, std::signbit(d) ? "-0.0" : "0.0");
    if (char* end = put_short_decimal(out, d))
        return end;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    // buf holds [-]D[.DDDD]e(+|-)XX
    const char* p = buf;
    const char* end = r.ptr;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[32];
    std::size_t n = 0;
    while (p < end && *p != 'e') {
        if (*p != '.')
            digits[n++] = *p;
        ++p;
    }
    ++p;  // 'e'
    const bool negative_exponent = *p == '-';
    ++p;
    int exponent = 0;
    while (p < end)
        exponent = exponent * 10 + (*p++ - '0');
    if (negative_exponent)
        exponent = -exponent;

    if (exponent >= -4 && exponent <= 15) {
        if (exponent >= 0) {
            const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (n <= whole) {
                out = put(out, {digits, n});
                std::memset(out, '0', whole - n);
                out += whole - n;
                return put(out, ".0");
            }
            out = put(out, {digits, whole});
            *out++ = '.';
            return put(out, {digits + whole, n - whole});
        }
        out = put(out, "0.");
        const std::size_t zeros = static_cast<std::size_t>(-exponent - 1);
        std::memset(out, '0', zeros);
        return put(out + zeros, {digits, n});
    }
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        out = put(out, {digits + 1, n - 1});
    }
    *out++ = 'e';
    *out++ = negative_exponent ? '-' : '+';
    const int magnitude = negative_exponent ? -exponent : exponent;
    if (magnitude < 10)
        *out++ = '0';
    return std::to_chars(out, out + 8, magnitude).ptr;
}

// How the elements of arrays and objects are laid out.
struct Layout {
    // Lines: each element on a line of its own, indented two spaces per level, with this line
    // end. Empty for one line: elements separated by ", ".
    std::string_view line_end;
};

class Writer {
  public:
    // The text goes to sink in chunks of about chunk_size bytes.
    Writer(Layout layout, const ChunkSink& sink, std::size_t chunk_size)
        : layout_(layout), sink_(sink) {
        buffer_.resize(chunk_size);
        pos_ = buffer_.data();
        break_.assign(layout_.line_end);
    }

    // Writes value; returns false once the sink failed.
    bool write(const Value& value) {
        if (!room(value_room(value)) || !start(value))
            return false;
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const std::size_t depth = stack_.size();
            if (f.next == f.size) {
                if (!room(break_room(depth - 1) + 1))
                    return false;
                put_break(depth - 1);
                *pos_++ = f.members != nullptr ? '}' : ']';
                stack_.pop_back();
                continue;
            }
            const bool first = f.next == 0;
            if (f.packed != nullptr) {
                if (!put_packed_elements(f, depth))
                    return false;
                continue;
            }
            const Member* member = f.members != nullptr ? f.members + f.next : nullptr;
            const Value& element = member != nullptr ? member->value : f.elements[f.next];
            ++f.next;
            const bool long_key = member != nullptr && member->key().size() > kPiece;
            std::size_t needed = 2 + break_room(depth) + value_room(element);
            if (member != nullptr && !long_key)
                needed += 6 * member->key().size() + 4;
            if (!room(needed))
                return false;
            if (!first) {
                *pos_++ = ',';
                if (layout_.line_end.empty())
                    *pos_++ = ' ';
            }
            put_break(depth);
            if (long_key) {
                if (!put_long_string(member->key()) || !room(2 + value_room(element)))
                    return false;
                pos_ = put(pos_, ": ");
            } else if (member != nullptr && detail::Access::plain_key(*member)) {
                *pos_++ = '"';
                pos_ = put(pos_, member->key());
                pos_ = put(pos_, "\": ");
            } else if (member != nullptr) {
                pos_ = put_string(pos_, member->key());
                pos_ = put(pos_, ": ");
            }
            if (!start(element))  // may add a frame: f is not used after this
                return false;
        }
        return true;
    }

    // Writes text as it is.
    bool write_raw(std::string_view text) {
        if (!room(text.size()))
            return false;
        pos_ = put(pos_, text);
        return true;
    }

    // Hands what is left to the sink; returns false once the sink failed.
    bool finish() { return flush(); }

  private:
    // Bytes room() keeps free beyond what it is asked for.
    static constexpr std::size_t kSlack = 16;

    struct Frame {
        const Value* elements;       // of an array, else nullptr
        const Member* members;       // of an object, else nullptr
        const std::int32_t* packed;  // of a packed array, else nullptr
        std::size_t next;
        std::size_t size;
    };

    // The most bytes a packed element takes: "false", or a sign and nine digits.
    static constexpr std::size_t kPackedRoom = 10;

    // A packed element (detail::PackedElement) as its value would be written; room() made room
    // for kPackedRoom bytes before.
    void put_packed(std::int32_t e) {
        using detail::PackedElement;
        switch (e) {
            case PackedElement::kNull:
                pos_ = put(pos_, "null");
                break;
            case PackedElement::kFalse:
                pos_ = put(pos_, "false");
                break;
            case PackedElement::kTrue:
                pos_ = put(pos_, "true");
                break;
            default:
                pos_ = PackedElement::put_digits(pos_, e);
                break;
        }
    }

    // The most bytes a value's own text may take (an array or object: its opening bracket); for a
    // text written in pieces, the room it makes for itself, nothing.
    static std::size_t value_room(const Value& v) {
        switch (v.type()) {
            case Value::Type::Integer:
                return v.as_integer().size() > kPiece ? 0 : v.as_integer().size();
            case Value::Type::Double:
                return v.double_literal().size() > kPiece ? 0
                                                          : kDoubleRoom + v.double_literal().size();
            case Value::Type::String:
                return v.as_string().size() > kPiece ? 0 : 6 * v.as_string().size() + 2;
            default:
                return 5;
        }
    }

    // A string longer than kPiece: piece by piece, each with room for its escaped form.
    bool put_long_string(std::string_view s) {
        if (!room(1))
            return false;
        *pos_++ = '"';
        while (!s.empty()) {
            const std::string_view piece = s.substr(0, kPiece);
            if (!room(6 * piece.size() + 1))
                return false;
            pos_ = put_escaped(pos_, piece);
            s.remove_prefix(piece.size());
        }
        *pos_++ = '"';
        return true;
    }

    // Digits (of a whole number or a kept literal) longer than kPiece: piece by piece.
    bool put_long_text(std::string_view text) {
        while (!text.empty()) {
            const std::string_view piece = text.substr(0, kPiece);
            if (!room(piece.size()))
                return false;
            pos_ = put(pos_, piece);
            text.remove_prefix(piece.size());
        }
        return true;
    }

    std::size_t break_room(std::size_t depth) const {
        return layout_.line_end.empty() ? 0 : layout_.line_end.size() + 2 * depth;
    }

    // A line end and the indentation of depth (nothing on one line).
    void put_break(std::size_t depth) {
        if (layout_.line_end.empty())
            return;
        put_prepared_break(prepare_break(depth));
    }

    // Makes break_ hold the line end and indentation of depth; returns their size.
    std::size_t prepare_break(std::size_t depth) {
        const std::size_t n = layout_.line_end.size() + 2 * depth;
        if (break_.size() < n + kSlack)
            break_.resize(n + kSlack, ' ');
        return n;
    }

    // The first n bytes of break_, in pieces of a fixed size, which the compiler copies without
    // a call; room() leaves kSlack bytes beyond what it was asked for.
    void put_prepared_break(std::size_t n) {
        for (std::size_t i = 0; i < n; i += 16)
            std::memcpy(pos_ + i, break_.data() + i, 16);
        pos_ += n;
    }

    // The elements of a packed array from f.next on, each with the comma and line break before
    // it, as many at a time as the buffer has room for. Returns false once the sink failed.
    bool put_packed_elements(Frame& f, std::size_t depth) {
        const bool lines = !layout_.line_end.empty();
        const std::size_t line = lines ? prepare_break(depth) : 0;
        const std::size_t each = 2 + line + kPackedRoom;
        while (f.next < f.size) {
            if (!room(each))
                return false;
            const std::size_t fit = (buffer_.size() - used() - kSlack) / each;
            const std::size_t last = std::min(f.size, f.next + fit);
            for (; f.next < last; ++f.next) {
                if (f.next != 0) {
                    *pos_++ = ',';
                    if (!lines)
                        *pos_++ = ' ';
                }
                if (lines)
                    put_prepared_break(line);
                put_packed(f.packed[f.next]);
            }
        }
        return true;
    }

    // Writes a scalar or an empty container whole, or opens a non-empty container; room() made
    // room for value_room(v) before. Returns false once the sink failed.
    bool start(const Value& v) {
        switch (v.type()) {
            case Value::Type::Null:
                pos_ = put(pos_, "null");
                break;
            case Value::Type::Bool:
                pos_ = put(pos_, v.as_bool() ? "true" : "false");
                break;
            case Value::Type::Integer:
                if (v.as_integer().size() > kPiece)
                    return put_long_text(v.as_integer());
                pos_ = put(pos_, v.as_integer());
                break;
            case Value::Type::Double:
                if (const std::string_view literal = v.double_literal(); literal.size() > kPiece)
                    return put_long_text(literal);
                else if (!literal.empty())
                    pos_ = put(pos_, literal);
                else
                    pos_ = put_double(pos_, v.as_double());
                break;
            case Value::Type::String:
                if (v.as_string().size() > kPiece)
                    return put_long_string(v.as_string());
                pos_ = put_string(pos_, v.as_string());
                break;
            case Value::Type::Array: {
                // Read as they are: a packed array stays packed.
                const Array& a = v.as_array();
                if (a.empty()) {
                    pos_ = put(pos_, "[]");
                } else {
                    *pos_++ = '[';
                    stack_.push_back({detail::Access::elements(a), nullptr,
                                      detail::Access::packed(a), 0, a.size()});
                }
                break;
            }
            case Value::Type::Object: {
                const Object& o = v.as_object();
                if (o.empty()) {
                    pos_ = put(pos_, "{}");
                } else {
                    *pos_++ = '{';
                    stack_.push_back({nullptr, o.begin(), nullptr, 0, o.size()});
                }
                break;
            }
        }
        return true;
    }

    std::size_t used() const { return static_cast<std::size_t>(pos_ - buffer_.data()); }

    // Makes room for n more bytes, handing the text so far to the sink when the buffer is full.
    bool room(std::size_t n) {
        n += kSlack;
        if (buffer_.size() - used() >= n)
            return true;
        if (!flush())
            return false;
        if (buffer_.size() < n) {
            buffer_.resize(n);
            pos_ = buffer_.data();
        }
        return true;
    }

    bool flush() {
        const std::string_view text(buffer_.data(), used());
        pos_ = buffer_.data();
        return text.empty() || sink_(text);
    }

    Layout layout_;
    const ChunkSink& sink_;
    std::string buffer_;
    char* pos_;
    std::string break_;  // a line end followed by as many spaces as the deepest indentation yet
    std::vector<Frame> stack_;
};

std::string text_of(const Value& value, Layout layout) {
    // The chunks are kept until the whole text is known, then copied once into a string of its
    // size: cheaper for big texts than a string that grows as they come.
    std::vector<std::string> chunks;
    std::size_t size = 0;
    const ChunkSink sink = [&](std::string_view chunk) {
        chunks.emplace_back(chunk);
        size += chunk.size();
        return true;
    };
    Writer writer(layout, sink, kTextChunk);
    writer.write(value);
    writer.finish();
    if (chunks.size() == 1)
        return std::move(chunks.front());
    std::string text;
    text.reserve(size);
    for (const std::string& chunk : chunks)
        text += chunk;
    return text;
}

}  // namespace

std::string to_json_text(const Value& value, std::string_view line_end) {
    return text_of(value, Layout{line_end});
}

std::string pretty_json(const Value& value) {
    return to_json_text(value, "\n");
}

std::string_view platform_line_end() {
#if defined(_WIN32)
    return "\r\n";
#else
    return "\n";
#endif
}

Producer json_producer(const Value& value, FinalLineEnd final_line_end) {
    return [&value, final_line_end](const ChunkSink& sink) -> Status {
        Writer writer(Layout{platform_line_end()}, sink, kFileChunk);
        if (writer.write(value) &&
            (final_line_end == FinalLineEnd::No || writer.write_raw(platform_line_end())))
            writer.finish();
        return {};  // a failure of the sink is the replace's to describe
    };
}

Status write_json(const std::filesystem::path& path, const Value& value,
                  FinalLineEnd final_line_end, const FileVersion* expected,
                  std::filesystem::path* old_contents) {
    return replace_file_streaming(path, json_producer(value, final_line_end), expected, {},
                                  old_contents);
}

std::string display_text(const Value& value) {
    if (value.is_string())
        return std::string(value.as_string());
    return text_of(value, Layout{});
}

}  // namespace showdoc

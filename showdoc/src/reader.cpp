// The reader: strict UTF-8 JSON plus the literals NaN, Infinity and -Infinity, without recursion.
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include "files_internal.h"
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

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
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

class Parser {
  public:
    explicit Parser(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    ReadResult run();

  private:
    struct Level {
        bool is_object;
        std::size_t start;  // first element or member of this level on the scratch stack
    };

    void skip_space() {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
                ++p_;
            else
                break;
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

    bool parse_string(std::string& out);
    bool parse_escape(std::string& out);
    bool parse_number(Value& out);
    bool parse_key();
    bool parse_scalar(Value& out);
    std::string describe_error() const;

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string error_;
    const char* error_at_ = nullptr;

    std::vector<Level> levels_;
    std::vector<Value> elements_;          // elements of the open arrays
    std::vector<Object::Member> members_;  // members of the open objects
};

bool Parser::parse_string(std::string& out) {
    const char* open = p_;
    const char* start = ++p_;
    const char* q = start;
    while (q < end_ && !kStringStop[static_cast<unsigned char>(*q)])
        ++q;
    if (q < end_ && *q == '"') {
        out.assign(start, q);
        p_ = q + 1;
        return true;
    }
    out.assign(start, q);
    p_ = q;
    for (;;) {
        if (p_ >= end_)
            return fail(open, "string not closed before the end of the text");
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            return true;
        }
        if (c == '\\') {
            if (!parse_escape(out))
                return false;
        } else if (c < 0x20) {
            return fail(p_, "control character in a string (it must be written as an escape)");
        } else if (c < 0x80) {
            const char* run = p_;
            while (p_ < end_ && !kStringStop[static_cast<unsigned char>(*p_)])
                ++p_;
            out.append(run, p_);
        } else {
            const std::size_t n = utf8_sequence_length(p_, end_);
            if (n == 0)
                return fail(p_, "invalid UTF-8 byte sequence");
            out.append(p_, n);
            p_ += n;
        }
    }
}

bool Parser::parse_escape(std::string& out) {
    const char* at = p_;
    if (end_ - p_ < 2)
        return fail(at, "string not closed before the end of the text");
    const char e = p_[1];
    p_ += 2;
    switch (e) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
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
    append_utf8(out, cp);
    return true;
}

bool Parser::parse_number(Value& out) {
    const char* start = p_;
    if (*p_ == '-') {
        ++p_;
        if (p_ < end_ && *p_ == 'I') {
            if (!literal("Infinity"))
                return fail(start, "invalid number");
            out = Value(-std::numeric_limits<double>::infinity());
            return true;
        }
    }
    if (p_ >= end_ || !is_digit(*p_))
        return fail(start, "invalid number");
    if (*p_ == '0') {
        ++p_;
        if (p_ < end_ && is_digit(*p_))
            return fail(start, "invalid number (leading zero)");
    } else {
        while (p_ < end_ && is_digit(*p_))
            ++p_;
    }
    bool is_double = false;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ >= end_ || !is_digit(*p_))
            return fail(start, "invalid number (digits expected after the decimal point)");
        while (p_ < end_ && is_digit(*p_))
            ++p_;
        is_double = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (p_ >= end_ || !is_digit(*p_))
            return fail(start, "invalid number (digits expected in the exponent)");
        while (p_ < end_ && is_digit(*p_))
            ++p_;
        is_double = true;
    }
    if (!is_double) {
        if (p_ - start == 2 && start[0] == '-' && start[1] == '0')
            out = Value(Integer{"0"});
        else
            out = Value(Integer{std::string(start, p_)});
        return true;
    }
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range)
        d = parse_double_slow(start, p_);
    else if (ec != std::errc() || ptr != p_)
        return fail(start, "invalid number");
    out = Value(d);
    return true;
}

// A member key and its colon; pushes the member with a null value.
bool Parser::parse_key() {
    skip_space();
    if (p_ >= end_)
        return fail(p_, "expected a member key in double quotes, found the end of the text");
    if (*p_ != '"')
        return fail_unexpected(p_, "expected a member key in double quotes");
    std::string key;
    if (!parse_string(key))
        return false;
    skip_space();
    if (p_ >= end_)
        return fail(p_, "expected ':' after an object member's key, found the end of the text");
    if (*p_ != ':')
        return fail_unexpected(p_, "expected ':' after an object member's key");
    ++p_;
    members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                          std::forward_as_tuple());
    return true;
}

bool Parser::parse_scalar(Value& out) {
    const char* at = p_;
    switch (*p_) {
        case '"': {
            std::string s;
            if (!parse_string(s))
                return false;
            out = Value(std::move(s));
            return true;
        }
        case 't':
            if (literal("true")) {
                out = Value(true);
                return true;
            }
            break;
        case 'f':
            if (literal("false")) {
                out = Value(false);
                return true;
            }
            break;
        case 'n':
            if (literal("null")) {
                out = Value(nullptr);
                return true;
            }
            break;
        case 'N':
            if (literal("NaN")) {
                out = Value(std::numeric_limits<double>::quiet_NaN());
                return true;
            }
            break;
        case 'I':
            if (literal("Infinity")) {
                out = Value(std::numeric_limits<double>::infinity());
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

ReadResult Parser::run() {
    ReadResult result;
    if (end_ - begin_ >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) {
        fail(begin_, "the text starts with a byte-order mark, which is not allowed");
        result.error = describe_error();
        return result;
    }
    Value value;
    for (;;) {
        // A value starts here.
        skip_space();
        if (p_ >= end_) {
            fail(p_, "expected a value, found the end of the text");
            break;
        }
        const char c = *p_;
        if (c == '[' || c == '{') {
            if (levels_.size() >= kMaxDepth) {
                fail(p_, "arrays and objects nested deeper than " + std::to_string(kMaxDepth) +
                             " levels");
                break;
            }
            ++p_;
            skip_space();
            if (c == '[') {
                if (p_ < end_ && *p_ == ']') {
                    ++p_;
                    value = Value(Array());
                } else {
                    levels_.push_back({false, elements_.size()});
                    continue;
                }
            } else {
                if (p_ < end_ && *p_ == '}') {
                    ++p_;
                    value = Value(Object());
                } else {
                    levels_.push_back({true, members_.size()});
                    if (!parse_key())
                        break;
                    continue;
                }
            }
        } else if (!parse_scalar(value)) {
            break;
        }

        // A value is complete: store it in its container, closing the containers that end here.
        bool next_value = false;
        while (!levels_.empty()) {
            Level& top = levels_.back();
            if (top.is_object)
                members_.back().second = std::move(value);
            else
                elements_.push_back(std::move(value));
            skip_space();
            const char close = top.is_object ? '}' : ']';
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                if (top.is_object && !parse_key())
                    break;
                next_value = true;
                break;
            }
            if (p_ < end_ && *p_ == close) {
                ++p_;
                if (top.is_object) {
                    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(top.start);
                    std::vector<Object::Member> members(std::make_move_iterator(first),
                                                        std::make_move_iterator(members_.end()));
                    members_.erase(first, members_.end());
                    value = Value(Object(std::move(members)));
                } else {
                    const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(top.start);
                    Array elements(std::make_move_iterator(first),
                                   std::make_move_iterator(elements_.end()));
                    elements_.erase(first, elements_.end());
                    value = Value(std::move(elements));
                }
                levels_.pop_back();
                continue;
            }
            const char* what = top.is_object ? "expected ',' or '}' after an object member"
                                             : "expected ',' or ']' after an array element";
            if (p_ >= end_)
                fail(p_, std::string(what) + ", found the end of the text");
            else
                fail_unexpected(p_, what);
            break;
        }
        if (!error_.empty())
            break;
        if (next_value)
            continue;
        // The top-level value is complete.
        skip_space();
        if (p_ < end_)
            fail_unexpected(p_, "unexpected text after the document's value");
        break;
    }
    if (!error_.empty()) {
        result.error = describe_error();
        // Release the partial tree here, so that its nesting depth is handled by the loops in
        // Value's destructor rather than by the scratch stacks.
        members_.clear();
        elements_.clear();
        return result;
    }
    result.ok = true;
    result.value = std::move(value);
    return result;
}

// "line L, column C: message"; lines end at LF, CR LF or CR, and columns count characters.
std::string Parser::describe_error() const {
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
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + error_;
}

}  // namespace

ReadResult parse_json(std::string_view text) {
    return Parser(text).run();
}

ReadResult read_json(const std::filesystem::path& path) {
    const Result<FileBuffer> bytes = read_file_buffer(path);
    if (!bytes) {
        ReadResult result;
        result.error = bytes.error();
        return result;
    }
    return parse_json(bytes->view());
}

}  // namespace showdoc

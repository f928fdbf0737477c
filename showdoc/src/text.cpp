/*
 * Text helpers that keep no state: they fill in named placeholders, group digits, split lines and
 * key=value pairs, check or mend UTF-8, and quote text for display or a shell. The UTF-8 loops
 * step by utf8_sequence_length, where 0 means that no valid sequence starts at that byte. trim and
 * split_lines return views into the caller's text, which must outlive them, while the functions
 * that change text build new strings.
 */
#include "showdoc/text.h"

#include "utf8.h"

namespace showdoc {

namespace {

// The first of several arguments with one name wins. The pointer is into args, and null means
// there is no such name.
const Arg* find_arg(const Args& args, std::string_view name) {
    for (const auto& a : args) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// A bare field name: not empty and free of the characters that start an index, an attribute,
// a conversion or format options.
bool is_bare_name(std::string_view name) {
    return !name.empty() && name.find_first_of("{}!:.[]") == std::string_view::npos;
}

}  // namespace

// Fills {name} from args; doubled braces stand for single ones. With n as 5, "{{{n}}}" gives "{",
// then "5", then "}". A stray brace, an unknown name or anything but a bare name gives nullopt,
// never half-filled text.
std::optional<std::string> format_named(std::string_view text, const Args& args) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            const std::size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            const std::string_view name = text.substr(i + 1, close - i - 1);
            if (!is_bare_name(name))
                return std::nullopt;
            const Arg* arg = find_arg(args, name);
            if (arg == nullptr)
                return std::nullopt;
            // The argument's text goes straight to the output and isn't scanned, so braces in it
            // stay as they are.
            out += arg->text;
            i = close + 1;
        } else if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::nullopt;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Only an optional minus followed by plain digits is grouped; a number with a decimal point or a
// plus sign comes back unchanged.
std::string group_digits(std::string_view number, std::string_view separator) {
    const std::size_t sign = number.starts_with('-') ? 1 : 0;
    const std::string_view digits = number.substr(sign);
    constexpr std::size_t kFirstGrouped = 5;  // four digits read at a glance
    if (separator.empty() || digits.size() < kFirstGrouped ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string(number);
    std::string out(number.substr(0, sign));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in "-12345" three are left at i = 2, which gives
        // "-12,345" with a comma. The test of i keeps "123456" from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// Changes A to Z only, whatever the locale, so the bytes of other UTF-8 letters stay intact.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(ws);
    if (first == std::string_view::npos)
        return {};
    // Can't fail: a character that isn't white space was found above.
    const std::size_t last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

bool is_valid_utf8(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const std::size_t len = utf8_sequence_length(p, end);
        if (len == 0)
            return false;
        p += len;
    }
    return true;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. A half without its partner skips this and goes to append_utf8 as it is.
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t{text[i + 1]} - 0xDC00);
            ++i;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const std::size_t len = utf8_sequence_length(p, end);
        if (len == 0) {
            // Skips one byte only, so a valid character right after a broken one is kept.
            ++p;
            continue;
        }
        out.append(p, len);
        p += len;
    }
    return out;
}

// Makes text fit to show on one line, with control characters, line separators and invalid bytes
// written out. It is for reading, not for turning back: a backslash in the text passes unchanged
// and looks like the start of an escape.
std::string escape_controls(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](std::string_view prefix, unsigned value, int digits) {
        out += prefix;
        // Highest digit first: for two digits the shifts are 4 and 0, so 0x1B becomes "1b".
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 0xF];
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        const std::size_t len = utf8_sequence_length(p, end);
        if (len == 0) {
            escape("\\x", byte, 2);
            ++p;
            continue;
        }
        const std::string_view sequence(p, len);
        p += len;
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            escape("\\x", byte, 2);
        } else if (len == 2 && byte == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0) {
            // After the lead byte C2 the second byte equals the code point: C2 85 is U+0085.
            escape("\\u", static_cast<unsigned char>(sequence[1]), 4);  // U+0080 to U+009F
        } else if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9") {
            // The line and paragraph separators, at which some programs break a line. The last
            // byte holds the low six bits: A8 less 80 is 28, which gives 2028.
            escape("\\u", 0x2000u | (static_cast<unsigned char>(sequence[2]) - 0x80u), 4);
        } else {
            out += sequence;
        }
    }
    return out;
}

// "\n", "\r" and "\r\n" each end a line. Empty lines are kept, but a line end at the very end adds
// none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Splits at the first "=", so a value may hold more of them: "k = a=b # c" gives "k" and "a=b #
// c". A "#" starts a comment only at the front of the line. Key and value may each be empty.
std::optional<KeyValue> key_value_line(std::string_view line) {
    const std::string_view stripped = trim(line);
    if (stripped.empty() || stripped.front() == '#')
        return std::nullopt;
    const std::size_t eq = stripped.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyValue{trim(stripped.substr(0, eq)), trim(stripped.substr(eq + 1))};
}

namespace {

// A word the shell takes as it is: nothing it would split, expand or quote.
bool plain_for_shell(std::string_view text) {
    // Unquoted, an empty argument would vanish from the command line.
    if (text.empty())
        return false;
    for (const char c : text) {
        // Where char is signed, bytes of non-ASCII letters are negative and would fail the test
        // against 0x80.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || byte >= 0x80 ||
#ifdef _WIN32
                           std::string_view("_-.:\\/").find(c) != std::string_view::npos;
#else
                           std::string_view("_-.,:/@+%=").find(c) != std::string_view::npos;
#endif
        if (!plain)
            return false;
    }
    return true;
}

}  // namespace

std::string shell_quoted(std::string_view text) {
    if (plain_for_shell(text))
        return std::string(text);
#ifdef _WIN32
    // Windows names hold no double quotes; backslashes before the closing quote are doubled, as
    // the command line's parsing takes them.
    std::string quoted = "\"";
    quoted += text;
    // A lone backslash before the closing quote would escape it. "C:\a b\" ends in one, so one
    // more is added; those inside the text stay single.
    std::size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\')
        ++trailing;
    quoted.append(trailing, '\\');
    quoted += '"';
    return quoted;
#else
    // Between single quotes the shell takes everything literally, so a quote can't stand inside:
    // the string is closed, an escaped quote added and the string reopened. "it's" becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
#endif
}

}  // namespace showdoc

// Text helpers shared by both programs: language tables, settings lines, log lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace showdoc {

// One named value for a replacement field, already rendered as text; a whole number in plain
// digits, marked as one so that a language table can group its digits (lookup_text).
struct Arg {
    std::string name;
    std::string text;
    bool number = false;

    Arg(std::string n, std::string v) : name(std::move(n)), text(std::move(v)) {}
    Arg(std::string n, std::string_view v) : name(std::move(n)), text(v) {}
    Arg(std::string n, const char* v) : name(std::move(n)), text(v) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    Arg(std::string n, I v) : name(std::move(n)), text(std::to_string(v)), number(true) {}
};

// A whole number's digits grouped in threes from the right with separator, from five digits on
// ("1234", "12.345", "1,234,567"); a leading minus stays in front. Any other text, and any text
// with an empty separator, is returned as it is.
std::string group_digits(std::string_view number, std::string_view separator);

using Args = std::vector<Arg>;

// Fills replacement fields "{name}" with the named values; "{{" and "}}" stand for single braces.
// Returns nullopt when a field names a value that wasn't passed, a field is not a bare name, or
// a brace has no partner.
std::optional<std::string> format_named(std::string_view text, const Args& args);

// Lower-cases ASCII letters; other bytes are kept.
std::string ascii_lower(std::string_view s);

// Removes surrounding whitespace (space, tab, CR, LF, vertical tab, form feed).
std::string_view trim(std::string_view s);

// True when bytes are well-formed UTF-8: no overlong forms, encoded surrogates, code points above
// U+10FFFF, stray continuation bytes or truncated sequences.
bool is_valid_utf8(std::string_view bytes);

// UTF-16 text (Windows' wide strings) as UTF-8. A lone surrogate, which no UTF-8 text can hold,
// is kept as the three bytes of its value (as WTF-8 keeps it): the result is then not valid
// UTF-8 (is_valid_utf8), so that it can be refused instead of being read as another text.
std::string utf8_from_utf16(std::u16string_view text);

// The bytes with every byte that doesn't belong to a well-formed UTF-8 sequence removed.
std::string drop_invalid_utf8(std::string_view bytes);

// Text from a file or a file name as it goes into one line of a log or of a terminal, so that it
// can't start a line of its own or move the cursor: line feed, carriage return and tab as \n, \r
// and \t; the other control characters below U+0020 and DEL as \x and two hex digits (\x1b);
// the controls U+0080 to U+009F and the line and paragraph separators U+2028 and U+2029 as \u
// and four (\u0085, \u2028); bytes that aren't part of well-formed UTF-8 as \x and two (\xff).
// Everything else, backslashes included (Windows paths), stays as it is.
std::string escape_controls(std::string_view text);

// Splits text into lines at LF, CR LF or CR; a final line end doesn't start another line.
std::vector<std::string_view> split_lines(std::string_view text);

// One line of a key=value file (the settings file, showsplicer's language files), split at its
// first '=' into key and value, each trimmed. Nothing for a line that is blank, starts with '#'
// once trimmed, or holds no '='.
struct KeyValue {
    std::string_view key;
    std::string_view value;
};
std::optional<KeyValue> key_value_line(std::string_view line);

// One argument for the platform's shell (a POSIX shell; cmd.exe on Windows), quoted only when the
// shell would otherwise split, expand or change it.
std::string shell_quoted(std::string_view text);

}  // namespace showdoc

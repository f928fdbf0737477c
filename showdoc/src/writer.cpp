// The writer: one fixed layout, produced without recursion.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "files_internal.h"
#include "showdoc/json.h"

namespace showdoc {

namespace {

// Text is handed to a file in chunks of about this size.
constexpr std::size_t kChunkSize = 1 << 20;

// Bytes that a string can't hold as themselves: quote, backslash and control characters.
constexpr auto kNeedsEscape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = true;
    t['"'] = true;
    t['\\'] = true;
    return t;
}();

void append_string(std::string& out, std::string_view s) {
    out += '"';
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        const char* run = p;
        while (p < end && !kNeedsEscape[static_cast<unsigned char>(*p)])
            ++p;
        out.append(run, p);
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(escape, 6);
                break;
            }
        }
    }
    out += '"';
}

// Shortest text that reads back as d: fixed notation for decimal exponents -4 to 15, else
// scientific with a signed exponent of at least two digits.
void append_double(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-Infinity" : "Infinity";
        return;
    }
    if (d == 0.0) {
        out += std::signbit(d) ? "-0.0" : "0.0";
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    // buf holds [-]D[.DDDD]e(+|-)XX
    const char* p = buf;
    const char* end = r.ptr;
    if (*p == '-') {
        out += '-';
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
                out.append(digits, n);
                out.append(whole - n, '0');
                out += ".0";
            } else {
                out.append(digits, whole);
                out += '.';
                out.append(digits + whole, n - whole);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, n);
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits + 1, n - 1);
    }
    out += 'e';
    out += negative_exponent ? '-' : '+';
    const int magnitude = negative_exponent ? -exponent : exponent;
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
}

class Writer {
  public:
    Writer(std::string& out, std::string_view line_end, const ChunkSink* sink)
        : out_(out), line_end_(line_end), sink_(sink) {}

    // Writes value; returns false when the sink failed.
    bool write(const Value& value) {
        start(value);
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const std::size_t size = f.container->is_array() ? f.container->as_array().size()
                                                             : f.container->as_object().size();
            if (f.next == size) {
                out_ += line_end_;
                indent(stack_.size() - 1);
                out_ += f.container->is_array() ? ']' : '}';
                stack_.pop_back();
                continue;
            }
            if (f.next > 0)
                out_ += ',';
            out_ += line_end_;
            indent(stack_.size());
            const Value* element;
            if (f.container->is_array()) {
                element = &f.container->as_array()[f.next];
            } else {
                const Member& member = f.container->as_object().at(f.next);
                append_string(out_, member.key());
                out_ += ": ";
                element = &member.value;
            }
            ++f.next;
            start(*element);  // may add a frame: f is not used after this
            if (sink_ != nullptr && out_.size() >= kChunkSize && !flush())
                return false;
        }
        return true;
    }

    bool flush() {
        const bool ok = (*sink_)(out_);
        out_.clear();
        return ok;
    }

  private:
    struct Frame {
        const Value* container;
        std::size_t next;
    };

    void indent(std::size_t level) { out_.append(level * 2, ' '); }

    // Writes a scalar or an empty container whole, or opens a non-empty container.
    void start(const Value& v) {
        switch (v.type()) {
            case Value::Type::Null:
                out_ += "null";
                break;
            case Value::Type::Bool:
                out_ += v.as_bool() ? "true" : "false";
                break;
            case Value::Type::Integer:
                out_ += v.as_integer();
                break;
            case Value::Type::Double:
                append_double(out_, v.as_double());
                break;
            case Value::Type::String:
                append_string(out_, v.as_string());
                break;
            case Value::Type::Array:
                if (v.as_array().empty()) {
                    out_ += "[]";
                } else {
                    out_ += '[';
                    stack_.push_back({&v, 0});
                }
                break;
            case Value::Type::Object:
                if (v.as_object().empty()) {
                    out_ += "{}";
                } else {
                    out_ += '{';
                    stack_.push_back({&v, 0});
                }
                break;
        }
    }

    std::string& out_;
    std::string_view line_end_;
    const ChunkSink* sink_;
    std::vector<Frame> stack_;
};

}  // namespace

std::string to_json_text(const Value& value, std::string_view line_end) {
    std::string out;
    Writer(out, line_end, nullptr).write(value);
    return out;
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

Status write_json(const std::filesystem::path& path, const Value& value,
                  FinalLineEnd final_line_end) {
    std::string error = replace_file_streaming(path, [&](const ChunkSink& sink) -> std::string {
        std::string buffer;
        buffer.reserve(kChunkSize + kChunkSize / 8);
        Writer writer(buffer, platform_line_end(), &sink);
        if (!writer.write(value))
            return {};  // the sink holds the description
        if (final_line_end == FinalLineEnd::Yes)
            buffer += platform_line_end();
        writer.flush();
        return {};
    });
    if (!error.empty()) {
        Failure f;
        f.description = std::move(error);
        return f;
    }
    return {};
}

namespace {

void append_json_line(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::Type::Array: {
            out += '[';
            bool first = true;
            for (const Value& element : value.as_array()) {
                if (!first)
                    out += ", ";
                first = false;
                append_json_line(out, element);
            }
            out += ']';
            break;
        }
        case Value::Type::Object: {
            out += '{';
            bool first = true;
            for (const Member& member : value.as_object()) {
                if (!first)
                    out += ", ";
                first = false;
                append_string(out, member.key());
                out += ": ";
                append_json_line(out, member.value);
            }
            out += '}';
            break;
        }
        default:
            out += pretty_json(value);  // scalars take one line
            break;
    }
}

}  // namespace

std::string display_text(const Value& value) {
    if (value.is_string())
        return std::string(value.as_string());
    std::string out;
    append_json_line(out, value);
    return out;
}

}  // namespace showdoc

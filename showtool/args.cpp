#include "args.h"

#include <algorithm>
#include <charconv>

namespace showtool {

namespace {

showdoc::Failure failure(std::string description) {
    showdoc::Failure f;
    f.description = std::move(description);
    return f;
}

}  // namespace

const std::string* Arguments::value(std::string_view name) const {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

showdoc::Result<Arguments> parse_arguments(std::span<const std::string> args,
                                           std::span<const Option> options) {
    Arguments parsed;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (arg.size() < 3 || arg[1] != '-')
            return failure("unknown option " + arg);
        std::string_view name = std::string_view(arg).substr(2);
        std::optional<std::string> inline_value;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inline_value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        const auto option = std::find_if(options.begin(), options.end(),
                                         [name](const Option& o) { return o.name == name; });
        if (option == options.end())
            return failure("unknown option --" + std::string(name));
        const std::string key(name);
        if (parsed.values.contains(key) || parsed.flags.contains(key))
            return failure("option --" + key + " is given twice");
        if (!option->takes_value) {
            if (inline_value)
                return failure("option --" + key + " takes no value");
            parsed.flags.insert(key);
            continue;
        }
        if (inline_value) {
            parsed.values.emplace(key, std::move(*inline_value));
            continue;
        }
        if (i + 1 >= args.size())
            return failure("option --" + key + " needs a value");
        parsed.values.emplace(key, args[++i]);
    }
    return parsed;
}

bool parse_count(std::string_view text, unsigned long long& out) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace showtool

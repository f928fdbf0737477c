/*
 * Reads a subcommand's command line against a Command, the table of its options and operands, and
 * writes the usage and help texts from that same table, so the two can't drift apart.
 * parse_arguments first sorts the arguments into flags, values and operands, then checks encoding,
 * required options and the number of operands. It stops at the first error, which comes back as a
 * failure with a message and not as an exception. parse_count and stamp_option turn single texts
 * into typed values afterwards. Nothing here prints or keeps state between calls.
 */
#include "args.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "showdoc/text.h"

namespace showtool {

namespace {

// The widest line of the usage lines.
constexpr std::size_t kWidth = 96;

using showdoc::make_failure;

// "--source SHOW", "--dry-run"
std::string option_text(const Option& option) {
    std::string text = "--" + std::string(option.name);
    if (option.takes_value())
        text += " " + std::string(option.argument);
    return text;
}

// The rows of a list in --help: each left text in a column of its own, as wide as the widest and
// two spaces, then the help; a help's further lines under its first.
std::string rows_text(const std::vector<std::pair<std::string, std::string_view>>& rows) {
    std::size_t column = 0;
    for (const auto& [left, help] : rows)
        column = std::max(column, left.size());
    // With "--dry-run" (9 characters) and "--source SHOW" (13), the column is 15 wide, so after
    // the indent of two each help text starts 17 characters in.
    column += 2;
    std::string text;
    for (const auto& [left, help] : rows) {
        text += "  " + left;
        text.append(column - left.size(), ' ');
        for (const char c : help) {
            text += c;
            // The further line gets the same indent as the first: two spaces plus the column.
            if (c == '\n')
                text.append(2 + column, ' ');
        }
        text += '\n';
    }
    return text;
}

// "IN OUT", "TARGET..."
std::string operands_text(const Command& command) {
    std::string text;
    for (const Operand& operand : command.operands) {
        if (!text.empty())
            text += ' ';
        text += operand.name;
        if (operand.repeated)
            text += "...";
    }
    return text;
}

// "expected IN and OUT", "expected one FOLDER"
std::string operands_expected(const Command& command) {
    // Only for commands that take operands. With none, check_operands has already refused any
    // surplus argument by name, or there was nothing to refuse.
    if (command.operands.size() == 1)
        return "expected one " + std::string(command.operands.front().name);
    std::string text = "expected ";
    for (std::size_t i = 0; i < command.operands.size(); ++i) {
        // The last name is joined with "and", those before it with commas: "expected A, B and C".
        if (i > 0)
            text += i + 1 == command.operands.size() ? " and " : ", ";
        text += command.operands[i].name;
    }
    return text;
}

showdoc::Status check_operands(const Command& command, const std::vector<std::string>& operands) {
    // Only the last operand is looked at, so a repeated one must stand at the end of the table.
    const bool repeated = !command.operands.empty() && command.operands.back().repeated;
    // The number of operands that must be there. "IN TARGET..." gives 1, so one or more arguments
    // pass. A lone "TARGET..." gives 0, so an empty list passes here too.
    const std::size_t fixed = command.operands.size() - (repeated ? 1 : 0);
    if (command.operands.empty() && !operands.empty())
        return make_failure("unexpected argument '" + operands.front() + "'");
    if (operands.size() < fixed || (!repeated && operands.size() > fixed))
        return make_failure(operands_expected(command));
    return {};
}

}  // namespace

std::string usage_line(const Command& command) {
    const std::string start = "Usage: showtool " + std::string(command.name);
    std::vector<std::string> items;
    // Optional options are put in square brackets, required ones stand bare. Each is one item and
    // is never split across lines.
    for (const Option& option : command.options)
        items.push_back(option.required ? option_text(option) : "[" + option_text(option) + "]");
    if (const std::string operands = operands_text(command); !operands.empty())
        items.push_back(operands);
    std::string text = start;
    std::size_t line_start = 0;
    for (const std::string& item : items) {
        // The 1 is the space before the item: on a line of 80 characters an item of 15 still fits
        // at exactly 96, and one of 16 goes to the next line. The second condition keeps the first
        // item beside the command's name however long it is.
        if (text.size() - line_start + 1 + item.size() > kWidth && text.size() > start.size()) {
            text += '\n';
            line_start = text.size();
            // Indents by the length of "Usage: showtool NAME", which lines the items up under
            // those of the first line.
            text.append(start.size(), ' ');
        }
        text += ' ' + item;
    }
    return text;
}

std::string help_text(const Command& command) {
    std::string text = usage_line(command) + '\n' + std::string(command.description);
    // The rows only view the help texts, which must live as long as the Command's table does.
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const Option& option : command.options)
        rows.emplace_back(option_text(option), option.help);
    for (const Operand& operand : command.operands) {
        // An operand without help already appears in the usage line and gets no row. If no rows
        // are left, the whole list is omitted.
        if (!operand.help.empty())
            rows.emplace_back(std::string(operand.name), operand.help);
    }
    if (!rows.empty()) {
        text += "\n\n" + rows_text(rows);
        text.pop_back();  // the last row's line end
    }
    if (!command.notes.empty())
        text += "\n\n" + std::string(command.notes);
    return text;
}

std::string program_help(std::span<const Command* const> commands) {
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const Command* command : commands) {
        // Options don't fit in a line: "..." stands for them and the operands.
        const std::string operands =
            command->options.empty() ? operands_text(*command) : std::string("...");
        rows.emplace_back(std::string(command->name) + (operands.empty() ? "" : " " + operands),
                          command->summary);
    }
    return "Usage: showtool SUBCOMMAND [OPTION...] [ARGUMENT...]\n\n" + rows_text(rows) +
           "\n'showtool SUBCOMMAND --help' tells more about each, 'showtool --version' prints the "
           "version.\nExit status: 0 when every file was handled, 1 when a file failed or a run "
           "was "
           "stopped, 2\nfor a usage error.";
}

// Null means the option wasn't given, while "--name=" gives a pointer to an empty string. The
// pointer leads into this object and must not outlive it. Flags are kept apart and are not found
// here.
const std::string* Arguments::value(std::string_view name) const {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

showdoc::Result<Arguments> parse_arguments(std::span<const std::string> args,
                                           const Command& command) {
    Arguments parsed;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as operands, and so does everything after "--",
        // even if it begins with a dash.
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            // Only the first "--" is dropped. A second one is taken as an operand by the test
            // above.
            options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            // Returns before the checks below, so help can be had without the required options. A
            // wrong argument before --help is still reported first.
            return parsed;
        }
        // There are no short options besides -h: "-x" fails on its length, "-xy" on its second
        // character.
        if (arg.size() < 3 || arg[1] != '-')
            return make_failure("unknown option " + arg);
        std::string_view name = std::string_view(arg).substr(2);
        std::optional<std::string> inline_value;
        // Splits at the first equals sign only, so "--name=a=b" gives the value "a=b".
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inline_value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        const auto option = std::find_if(command.options.begin(), command.options.end(),
                                         [name](const Option& o) { return o.name == name; });
        if (option == command.options.end())
            return make_failure("unknown option --" + std::string(name));
        const std::string key(name);
        // A repeated option is refused, even with the same value, rather than letting the first or
        // last one win unnoticed.
        if (parsed.values.contains(key) || parsed.flags.contains(key))
            return make_failure("option --" + key + " is given twice");
        if (!option->takes_value()) {
            // Tests whether there was an equals sign, not whether text followed it, so a flag
            // written as "--dry-run=" is refused too.
            if (inline_value)
                return make_failure("option --" + key + " takes no value");
            parsed.flags.insert(key);
            continue;
        }
        if (inline_value) {
            parsed.values.emplace(key, std::move(*inline_value));
            continue;
        }
        if (i + 1 >= args.size())
            return make_failure("option --" + key + " needs a value");
        // Takes the next argument whatever it looks like: in "--source --dry-run" the second
        // becomes the value. Stepping i on keeps the loop from reading it again.
        parsed.values.emplace(key, args[++i]);
    }

    for (const auto& [name, value] : parsed.values) {
        if (!showdoc::is_valid_utf8(value))
            return make_failure("the value of --" + name + " is not valid UTF-8: '" + value + "'");
    }
    for (const std::string& operand : parsed.operands) {
        if (!showdoc::is_valid_utf8(operand))
            return make_failure("the argument '" + operand + "' is not valid UTF-8");
    }
    // Has to wait until the loop is done, because options may come in any order and also after the
    // operands.
    for (const Option& option : command.options) {
        if (option.required && parsed.value(option.name) == nullptr)
            return make_failure("--" + std::string(option.name) + " is required");
    }
    if (showdoc::Status operands = check_operands(command, parsed.operands); !operands)
        return operands.failure();
    return parsed;
}

showdoc::Result<unsigned long long> parse_count(std::string_view text) {
    unsigned long long count = 0;
    // Requires plain digits throughout, so signs, spaces and an empty text are refused. Leading
    // zeros are fine: "007" gives 7.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
        // A number too large for the type sets ec, and it then ends in the same failure as a text
        // that is no number.
        if (ec == std::errc() && end == text.data() + text.size())
            return count;
    }
    return make_failure("'" + std::string(text) + "' is not a whole number");
}

// Has three outcomes: a success holding no stamp when the option is absent, a success holding the
// stamp, and a failure when the text can't be read. A caller must therefore check the result first
// and then the optional inside it.
showdoc::Result<std::optional<showdoc::BackupStamp>> stamp_option(const Arguments& arguments,
                                                                  std::string_view name) {
    const std::string* text = arguments.value(name);
    if (text == nullptr)
        return std::optional<showdoc::BackupStamp>();
    std::optional<showdoc::BackupStamp> stamp = showdoc::parse_backup_stamp(*text);
    if (!stamp)
        return showdoc::make_failure("--" + std::string(name) +
                                     " takes the text after \".bak.\" in a backup's name, such as "
                                     "20261215-101500 or 20261215-101500.2");
    return stamp;
}

}  // namespace showtool

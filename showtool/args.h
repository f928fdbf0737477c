// The command line of a showtool subcommand, declared once: its options (name, argument, help
// line) and operands. The parser, the usage line and --help all read that one declaration.
// Options are "--name VALUE" (or "--name=VALUE") and flags "--name"; everything else is an
// operand.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/backups.h"
#include "showdoc/result.h"

namespace showtool {

// The last members of an Option and an Operand, by name in the tables.
inline constexpr bool kRequired = true;   // an option that must be given
inline constexpr bool kOptional = false;  // an option that may be left out
inline constexpr bool kRepeated = true;   // any number of an operand, none included
inline constexpr bool kOnce = false;      // one of an operand

struct Option {
    std::string_view name;      // without the leading dashes
    std::string_view argument;  // what its value stands for ("SHOW", "N"); empty for a flag
    // Its line in --help; "\n" goes on in a line of its own, under the first.
    std::string_view help;
    bool required = false;  // a usage error when missing; in the usage line without brackets

    bool takes_value() const { return !argument.empty(); }
};

struct Operand {
    std::string_view name;  // "TARGET", "IN"
    // Its line in --help, as an option's; empty: none (the description tells it).
    std::string_view help;
    bool repeated = false;  // any number of them ("TARGET..."), none included; only the last
};

// A subcommand's command line.
struct Command {
    std::string_view name;  // "propagate"
    // Its line in 'showtool --help', after the name (and the operands when it has no options).
    std::string_view summary;
    std::span<const Option> options;
    std::span<const Operand> operands;
    // --help: the usage line, what the subcommand does, then the options and operands with their
    // lines, then the notes (its output, its exit status).
    std::string_view description;
    std::string_view notes;
};

// "usage: showtool propagate --source SHOW ... [--no-backup] ... TARGET...", wrapped under the
// first option where a line would grow wider than the help texts.
std::string usage_line(const Command& command);

// The whole of 'showtool SUBCOMMAND --help'.
std::string help_text(const Command& command);

// 'showtool --help': the usage of the program, one line per subcommand, and the exit statuses.
std::string program_help(std::span<const Command* const> commands);

struct Arguments {
    std::map<std::string, std::string, std::less<>> values;  // options given with a value
    std::set<std::string, std::less<>> flags;                // flags given
    std::vector<std::string> operands;                       // in order
    bool help = false;                                       // --help or -h was given

    bool has(std::string_view flag) const { return flags.contains(flag); }
    // The option's value, or nullptr when it wasn't given.
    const std::string* value(std::string_view name) const;
};

// Parses the arguments after the subcommand's name. "--" ends the options: every argument after
// it is an operand, as is "-" and anything that doesn't start with '-'. --help (or -h) anywhere
// stops the parsing with help set. Then every value and operand must be UTF-8 (names, IDs,
// descriptions and paths are all taken as UTF-8 text), every required option given, and the
// operands as many as declared. A failure is the usage error, naming the argument: an unknown
// option, an option given twice, a value missing or given to a flag, text that isn't UTF-8
// (shown with its control characters escaped by the caller), a required option missing, an
// operand too many or too few.
showdoc::Result<Arguments> parse_arguments(std::span<const std::string> args,
                                           const Command& command);

// A whole number of the kind a command line gives: decimal digits only, no sign, no spaces, within
// the type.
showdoc::Result<unsigned long long> parse_count(std::string_view text);

// The run an option names by its stamp (restore --stamp, backups --delete): nothing when the
// option wasn't given; a usage error naming the option when its value is no backup stamp.
showdoc::Result<std::optional<showdoc::BackupStamp>> stamp_option(const Arguments& arguments,
                                                                  std::string_view name);

}  // namespace showtool

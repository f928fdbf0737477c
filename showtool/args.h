// The command line of a showtool subcommand: options "--name VALUE" (or "--name=VALUE"), flags
// "--name", and operands.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/result.h"

namespace showtool {

struct Option {
    std::string_view name;  // without the leading dashes
    bool takes_value = false;
};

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
// stops the parsing with help set. Fails, naming the argument, for an unknown option, an option
// given twice, a value missing or given to a flag.
showdoc::Result<Arguments> parse_arguments(std::span<const std::string> args,
                                           std::span<const Option> options);

// A whole number of the kind a command line gives: decimal digits only, no sign, no spaces, within
// the type.
bool parse_count(std::string_view text, unsigned long long& out);

}  // namespace showtool

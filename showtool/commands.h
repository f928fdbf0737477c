// showtool's subcommands. Each takes the arguments after its name (UTF-8) and returns the exit
// status; each prints its usage for --help.
#pragma once

#include <span>
#include <string>

namespace showtool {

using Args = std::span<const std::string>;

int format_command(Args args);
int cues_command(Args args);
int propagate_command(Args args);
int splice_command(Args args);
int restore_command(Args args);
int backups_command(Args args);

}  // namespace showtool

// showtool's subcommands. Each declares its command line once (args.h) and runs with the
// arguments after its name (UTF-8), returning the exit status.
#pragma once

#include <span>
#include <string>

#include "args.h"

namespace showtool {

using Args = std::span<const std::string>;

extern const Command kFormatCommand;
extern const Command kCuesCommand;
extern const Command kPropagateCommand;
extern const Command kSpliceCommand;
extern const Command kRestoreCommand;
extern const Command kBackupsCommand;

int format_command(Args args);
int cues_command(Args args);
int propagate_command(Args args);
int splice_command(Args args);
int restore_command(Args args);
int backups_command(Args args);

}  // namespace showtool

// showtool format IN OUT: what showdoc-format does, through the same code.
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "format_show.h"
#include "showdoc/files.h"

namespace showtool {

namespace {

// Neither operand has a help text, so the help names them only in its usage line, and kOnce makes
// each of them mandatory.
constexpr Operand kOperands[] = {{"IN", {}, kOnce}, {"OUT", {}, kOnce}};

struct FormatOptions {
    std::string in;
    std::string out;
};

// Indexes the operands without a check: the parser has already refused anything but exactly two of
// them, with "expected IN and OUT".
showdoc::Result<FormatOptions> read_options(const Arguments& a) {
    return FormatOptions{a.operands[0], a.operands[1]};
}

// The name passed first starts each error line, and the returned 0 or 1 becomes the exit status.
int run(const FormatOptions& o) {
    return orvtools::format_show_file("showtool format", showdoc::path_from_utf8(o.in),
                                      showdoc::path_from_utf8(o.out));
}

}  // namespace

const Command kFormatCommand = {
    "format",
    "rewrite a show file in the layout both programs write",
    {},
    kOperands,
    "Reads the show file IN and writes it to OUT in the layout both programs write, so that show\n"
    "files can be compared with clean diffs. On failure OUT is left untouched (exit status 1).",
    {},
};

int format_command(Args args) {
    return run_command(kFormatCommand, args, read_options, run);
}

}  // namespace showtool

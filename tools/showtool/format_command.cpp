// showtool format IN OUT: what showdoc-format does, through the same code.
#include "args.h"
#include "commands.h"
#include "console.h"
#include "format_show.h"
#include "showdoc/files.h"

namespace showtool {

namespace {

constexpr const char* kHelp =
    "usage: showtool format IN OUT\n"
    "Reads the show file IN and writes it to OUT in the layout both programs write, so that show\n"
    "files can be compared with clean diffs. On failure OUT is left untouched (exit status 1).";

}  // namespace

int format_command(Args args) {
    const showdoc::Result<Arguments> parsed = parse_arguments(args, {});
    if (!parsed)
        return usage_error("format", parsed.error());
    // Help is answered before the operands are counted, so asking for it without IN and OUT gives
    // kExitOk and not a usage error.
    if (parsed->help) {
        print_line(kHelp);
        return kExitOk;
    }
    if (parsed->operands.size() != 2)
        return usage_error("format", "expected IN and OUT");
    // The exit status is the one format_show_file returns. The operands are UTF-8 text and become
    // paths here, which keeps names outside ASCII intact.
    return orvtools::format_show_file("showtool format",
                                      showdoc::path_from_utf8(parsed->operands[0]),
                                      showdoc::path_from_utf8(parsed->operands[1]));
}

}  // namespace showtool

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
    std::variant<Arguments, int> parsed = arguments_or_exit("format", args, {}, kHelp);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    if (a.operands.size() != 2)
        return usage_error("format", "expected IN and OUT");
    return orvtools::format_show_file("showtool format", showdoc::path_from_utf8(a.operands[0]),
                                      showdoc::path_from_utf8(a.operands[1]));
}

}  // namespace showtool

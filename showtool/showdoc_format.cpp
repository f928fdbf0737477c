// showdoc-format IN OUT: reads the show document IN and writes it to OUT in the layout both
// programs write. On failure prints the reason to standard error, leaves OUT untouched and exits
// with a non-zero status. showtool format does the same through the same code.
#include <cstdio>
#include <filesystem>

#include "format_show.h"
#include "showdoc/files.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "Usage: showdoc-format IN OUT\n"
        "Reads the show file IN and writes it to OUT in the layout both programs write.\n");
    return 2;
}

}  // namespace

#if defined(_WIN32)
// Wide arguments: file names outside the system code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    showdoc::fail_writes_past_the_size_limit();
    if (argc != 3)
        return usage();
    return orvtools::format_show_file("showdoc-format", std::filesystem::path(argv[1]),
                                      std::filesystem::path(argv[2]));
}
#else
int main(int argc, char** argv) {
    // A write past ulimit -f fails with a message, leaving OUT as it was.
    showdoc::fail_writes_past_the_size_limit();
    if (argc != 3)
        return usage();
    return orvtools::format_show_file("showdoc-format", showdoc::path_from_utf8(argv[1]),
                                      showdoc::path_from_utf8(argv[2]));
}
#endif

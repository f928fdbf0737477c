// showdoc-format IN OUT: reads the show document IN and writes it to OUT in the layout both
// programs write. On failure prints the reason to standard error, leaves OUT untouched and exits
// with a non-zero status.
#include <cstdio>
#include <string>
#include <string_view>

#include "showdoc/files.h"
#include "showdoc/json.h"

namespace {

int run(const std::filesystem::path& in, const std::filesystem::path& out) {
    const showdoc::Result<showdoc::Document> read = showdoc::read_json(in);
    if (!read) {
        std::fprintf(stderr, "showdoc-format: %s: %s\n", showdoc::path_to_utf8(in).c_str(),
                     read.error().c_str());
        return 1;
    }
    const showdoc::Status written = showdoc::write_json(out, read->root());
    if (!written) {
        std::fprintf(stderr, "showdoc-format: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: showdoc-format IN OUT\n"
                 "Reads the show document IN and writes it to OUT in the canonical layout.\n");
    return 2;
}

}  // namespace

#if defined(_WIN32)
// Wide arguments: file names outside the system code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return usage();
    return run(std::filesystem::path(argv[1]), std::filesystem::path(argv[2]));
}
#else
int main(int argc, char** argv) {
    if (argc != 3)
        return usage();
    return run(showdoc::path_from_utf8(argv[1]), showdoc::path_from_utf8(argv[2]));
}
#endif

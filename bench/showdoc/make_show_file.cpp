// make_show_file OUT [MEGABYTES] [SHAPE]: writes a generated realistic show file of about that
// size (default 20 MB) in the writer's layout. SHAPE "cues" (the default): thousands of cues with
// four group blocks each; "one-string": three cues beside a description that is one string of
// about that size; "nested": objects nested as deep as the reader takes, many empty ones beside
// each level and no cue list (the hardest case of the search for a cue list).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "show_generator.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_show_file OUT [MEGABYTES] [cues|one-string|nested]\n");
        return 2;
    }
    const double megabytes = argc >= 3 ? std::atof(argv[2]) : 20.0;
    if (!(megabytes > 0)) {
        std::fprintf(stderr, "make_show_file: the size must be a positive number of megabytes\n");
        return 2;
    }
    const std::string_view shape = argc == 4 ? argv[3] : "cues";
    if (shape != "cues" && shape != "one-string" && shape != "nested") {
        std::fprintf(stderr, "make_show_file: the shape is cues, one-string or nested\n");
        return 2;
    }
    const auto bytes = static_cast<std::size_t>(megabytes * 1000 * 1000);
    const std::string text = shape == "cues" ? showdoc::bench::make_show_text(bytes)
                             : shape == "one-string"
                                 ? showdoc::bench::make_one_string_show_text(bytes)
                                 : showdoc::bench::make_nested_show_text(bytes);
    const showdoc::Status written =
        showdoc::replace_file_safely(showdoc::path_from_utf8(argv[1]), text);
    if (!written) {
        std::fprintf(stderr, "make_show_file: %s\n", written.error().c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], text.size());
    return 0;
}

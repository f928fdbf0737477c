// make_show_file OUT [MEGABYTES] [SHAPE]: writes a generated file of about that size (default
// 20 MB). SHAPE "cues" (the default): a realistic show in the writer's layout, thousands of cues
// with four group blocks each; "one-string": three cues beside a description that is one string
// of about that size; "nested": objects nested as deep as the reader takes, many empty ones beside
// each level and no cue list (the hardest case of the search for a cue list). The other shapes
// are compact JSON (show_generator.h): "small-objects", "doubles", "zeros", "long-strings" and
// "deep".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "show_generator.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_show_file OUT [MEGABYTES] [SHAPE]\n");
        return 2;
    }
    const double megabytes = argc >= 3 ? std::atof(argv[2]) : 20.0;
    if (!(megabytes > 0)) {
        std::fprintf(stderr, "make_show_file: the size must be a positive number of megabytes\n");
        return 2;
    }
    const std::string_view shape = argc == 4 ? argv[3] : "cues";
    const auto bytes = static_cast<std::size_t>(megabytes * 1000 * 1000);
    using MakeText = std::string (*)(std::size_t);
    static const std::pair<std::string_view, MakeText> kShapes[] = {
        {"cues", [](std::size_t n) { return showdoc::bench::make_show_text(n); }},
        {"one-string", [](std::size_t n) { return showdoc::bench::make_one_string_show_text(n); }},
        {"nested", showdoc::bench::make_nested_show_text},
        {"small-objects", showdoc::bench::make_small_objects_text},
        {"doubles", [](std::size_t n) { return showdoc::bench::make_doubles_text(n); }},
        {"zeros", showdoc::bench::make_zeros_text},
        {"long-strings", [](std::size_t n) { return showdoc::bench::make_long_strings_text(n); }},
        {"deep", showdoc::bench::make_deep_text},
    };
    MakeText make = nullptr;
    for (const auto& [name, function] : kShapes) {
        if (name == shape)
            make = function;
    }
    if (make == nullptr) {
        std::fprintf(stderr,
                     "make_show_file: the shape is cues, one-string, nested, small-objects, "
                     "doubles, zeros, long-strings or deep\n");
        return 2;
    }
    const std::string text = make(bytes);
    const showdoc::Status written =
        showdoc::replace_file_safely(showdoc::path_from_utf8(argv[1]), text);
    if (!written) {
        std::fprintf(stderr, "make_show_file: %s\n", written.error().c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], text.size());
    return 0;
}

// Rewriting a show file in the layout both programs write: the one implementation behind
// showdoc-format and showtool format.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvtools {

// Reads the show document in and writes it to out. On failure prints "<program>: <reason>" to
// standard error and leaves out untouched; so too when memory runs out. Returns the exit status: 0
// on success, 1 on failure.
int format_show_file(std::string_view program, const std::filesystem::path& in,
                     const std::filesystem::path& out);

}  // namespace orvtools

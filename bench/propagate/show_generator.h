// Generated show files for the propagation benchmarks: realistic cues with four group blocks of
// nested fixture settings, written in the programs' own layout.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "showdoc/value.h"

namespace propagate_bench {

// A show document of about approx_bytes once written; the same seed gives the same show.
showdoc::Document make_show(std::size_t approx_bytes, unsigned seed);

// Writes count shows named show_000.json, show_001.json, ... into folder (created if needed) and
// returns their paths. Returns an empty list and sets error when a file can't be written.
std::vector<std::filesystem::path> generate_folder(const std::filesystem::path& folder,
                                                   std::size_t count, std::size_t approx_bytes,
                                                   unsigned seed, std::string& error);

}  // namespace propagate_bench

/*
 * Fills a folder with numbered show files: each document is built in memory by the generator of
 * showdoc::bench, written with write_json and dropped before the next one is made.
 */
#include "show_generator.h"

#include <cstdio>
#include <system_error>

#include "../showdoc/show_generator.h"
#include "showdoc/json.h"

namespace propagate_bench {

showdoc::Document make_show(std::size_t approx_bytes, unsigned seed) {
    return showdoc::bench::make_show(approx_bytes, seed);
}

std::vector<std::filesystem::path> generate_folder(const std::filesystem::path& folder,
                                                   std::size_t count, std::size_t approx_bytes,
                                                   unsigned seed, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "show_%03zu.json", i);
        const std::filesystem::path file = folder / name;
        // File i takes seed + i, so seed 1 gives show_000 seed 1 and show_002 seed 3.
        const showdoc::Document show = make_show(approx_bytes, seed + static_cast<unsigned>(i));
        const showdoc::Status written = showdoc::write_json(file, show.root());
        if (!written) {
            error = written.error();
            // Files written before the failure stay on disk, though the list returned is empty.
            return {};
        }
        files.push_back(file);
    }
    return files;
}

}  // namespace propagate_bench

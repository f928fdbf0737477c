// propagate_gen FOLDER COUNT KB [SEED]: writes COUNT generated shows of about KB kilobytes each
// (show_000.json, ...) into FOLDER for the process comparison.
#include <cstdlib>
#include <iostream>
#include <string>

#include "show_generator.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: propagate_gen FOLDER COUNT KB [SEED]\n";
        return 2;
    }
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    const std::size_t kb = std::strtoull(argv[3], nullptr, 10);
    const unsigned seed = argc == 5 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1;
    std::string error;
    const auto files = propagate_bench::generate_folder(showdoc::path_from_utf8(argv[1]), count,
                                                        kb * 1024, seed, error);
    if (files.size() != count) {
        std::cerr << "propagate_gen: " << error << "\n";
        return 1;
    }
    return 0;
}

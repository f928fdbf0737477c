// copy_bytes IN OUT: reads IN whole and writes its bytes to OUT without parsing, the way the
// programs write a show: to a temporary file beside OUT, flushed to the disk and renamed over OUT.
// The baseline of the process comparison: the least a safe read and write of the file costs.
#include <cstdio>
#include <string>

#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_bytes IN OUT\n");
        return 2;
    }
    std::string error;
    const auto bytes = showdoc::read_file_bytes(showdoc::path_from_utf8(argv[1]), error);
    if (!bytes) {
        std::fprintf(stderr, "copy_bytes: %s\n", error.c_str());
        return 1;
    }
    error = showdoc::replace_file_safely(showdoc::path_from_utf8(argv[2]), *bytes);
    if (!error.empty()) {
        std::fprintf(stderr, "copy_bytes: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

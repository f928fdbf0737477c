// copy_bytes IN OUT: reads IN whole and writes its bytes to OUT with the safe replace (temporary
// file, flush to disk, rename), without parsing: the physical limit of a round trip, the baseline
// of the process comparison.
#include <cstdio>
#include <string>

#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_bytes IN OUT\n");
        return 2;
    }
    const showdoc::Result<std::string> bytes =
        showdoc::read_file_bytes(showdoc::path_from_utf8(argv[1]));
    if (!bytes) {
        std::fprintf(stderr, "copy_bytes: %s\n", bytes.error().c_str());
        return 1;
    }
    const showdoc::Status written =
        showdoc::replace_file_safely(showdoc::path_from_utf8(argv[2]), *bytes);
    if (!written) {
        std::fprintf(stderr, "copy_bytes: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

// copy_bytes IN OUT: reads IN whole and writes its bytes to OUT without parsing, the way the
// programs read a show and write it: one read into one buffer, as read_json does, then the bytes
// to a temporary file beside OUT, flushed to the disk and renamed over OUT. The baseline of the
// process comparison: the least that a safe read and write of the file costs.
#include <cstdio>
#include <string>

#include "files_internal.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_bytes IN OUT\n");
        return 2;
    }
    const showdoc::Result<showdoc::FileBuffer> bytes =
        showdoc::read_file_buffer(showdoc::path_from_utf8(argv[1]));
    if (!bytes) {
        std::fprintf(stderr, "copy_bytes: %s\n", bytes.error().c_str());
        return 1;
    }
    const showdoc::Status written =
        showdoc::replace_file_safely(showdoc::path_from_utf8(argv[2]), bytes->view());
    if (!written) {
        std::fprintf(stderr, "copy_bytes: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

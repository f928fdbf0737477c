/*
 * Moves whole files through binary streams, so no byte is translated; a file that can't be opened
 * reads as a marker text, while a failed write throws.
 */
#include "testsupport/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "showdoc/files.h"

namespace orvtest {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + showdoc::path_to_utf8(file));
}

}  // namespace orvtest

/*
 * Reads a show file into a document and writes it out again through showdoc, turning each failure
 * into one line on standard error and an exit status of 1.
 */
#include "format_show.h"

#include <cstdio>
#include <new>
#include <string>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace orvtools {

int format_show_file(std::string_view program, const std::filesystem::path& in,
                     const std::filesystem::path& out) {
    // A copy, because "%s" needs a null-terminated string and a string_view doesn't promise one.
    const std::string name(program);
    const std::string in_name = showdoc::escape_controls(showdoc::path_to_utf8(in));
    try {
        const showdoc::Result<showdoc::Document> read = showdoc::read_json(in);
        if (!read) {
            std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), in_name.c_str(),
                         showdoc::escape_controls(read.error()).c_str());
            return 1;
        }
        // Reached only once the whole input has been read, so an unreadable file never gets as far
        // as touching out.
        const showdoc::Status written = showdoc::write_json(out, read->root());
        if (!written) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(),
                         showdoc::escape_controls(written.error()).c_str());
            return 1;
        }
    } catch (const std::bad_alloc&) {
        // The document is given back by now; the replace of out takes its temporary file away.
        std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), in_name.c_str(),
                     showdoc::kOutOfMemoryText.data());
        return 1;
    }
    return 0;
}

}  // namespace orvtools

// rapidjson_roundtrip IN OUT: the same round trip as showdoc-format with RapidJSON's Document and
// PrettyWriter (indent of two spaces), for the process comparison only.
#include <cstdio>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "showdoc/files.h"

// Returns 2 on wrong usage and 1 when reading, parsing or writing fails. OUT is replaced after the
// whole output stands in memory, so a parse error leaves it as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rapidjson_roundtrip IN OUT\n");
        return 2;
    }
    showdoc::Result<std::string> bytes = showdoc::read_file_bytes(showdoc::path_from_utf8(argv[1]));
    if (!bytes) {
        std::fprintf(stderr, "rapidjson_roundtrip: %s\n", bytes.error().c_str());
        return 1;
    }
    rapidjson::Document doc;
    // Full precision reads decimals to the nearest double at some cost in speed; the other flag
    // also accepts NaN and Infinity, which plain JSON forbids.
    doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(bytes->data(),
                                                                                   bytes->size());
    if (doc.HasParseError()) {
        std::fprintf(stderr, "rapidjson_roundtrip: offset %zu: %s\n", doc.GetErrorOffset(),
                     rapidjson::GetParseError_En(doc.GetParseError()));
        return 1;
    }
    // Parse copies strings into doc, so nothing there points into this text.
    bytes = std::string();  // the text is no longer needed
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    writer.SetIndent(' ', 2);
    doc.Accept(writer);
    // PrettyWriter ends at the last bracket; GetSize below then counts this line feed too.
    out.Put('\n');
    const showdoc::Status written = showdoc::replace_file_safely(
        showdoc::path_from_utf8(argv[2]), std::string_view(out.GetString(), out.GetSize()));
    if (!written) {
        std::fprintf(stderr, "rapidjson_roundtrip: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

// rapidjson_roundtrip IN OUT: the same round trip as showdoc-format with RapidJSON's Document and
// PrettyWriter (indent of two spaces), for the process comparison only.
#include <cstdio>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "showdoc/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rapidjson_roundtrip IN OUT\n");
        return 2;
    }
    std::string error;
    auto bytes = showdoc::read_file_bytes(showdoc::path_from_utf8(argv[1]), error);
    if (!bytes) {
        std::fprintf(stderr, "rapidjson_roundtrip: %s\n", error.c_str());
        return 1;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(bytes->data(),
                                                                                   bytes->size());
    if (doc.HasParseError()) {
        std::fprintf(stderr, "rapidjson_roundtrip: offset %zu: %s\n", doc.GetErrorOffset(),
                     rapidjson::GetParseError_En(doc.GetParseError()));
        return 1;
    }
    bytes.reset();
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    writer.SetIndent(' ', 2);
    doc.Accept(writer);
    out.Put('\n');
    error = showdoc::write_file_bytes(showdoc::path_from_utf8(argv[2]),
                                      std::string_view(out.GetString(), out.GetSize()));
    if (!error.empty()) {
        std::fprintf(stderr, "rapidjson_roundtrip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

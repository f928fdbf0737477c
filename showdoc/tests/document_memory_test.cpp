// The memory of reading and writing is bounded by the document, not by its longest string:
// whatever the shape, writing a document to a file takes a buffer of fixed size from the heap,
// never one of a string's size (escaped, a string may take six times its size), and reading a
// long string with escapes decodes it into the document without a buffer of its own. The heap is
// counted by the replaced operator new of testsupport/heap_watch.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "file_test_support.h"
#include "showdoc/json.h"
#include "testsupport/heap_watch.h"

namespace showdoc {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::size_t kLong = std::size_t{2} << 20;
// Far below kLong: a buffer of any long text's size (let alone six times it) exceeds it.
constexpr std::size_t kMostHeap = std::size_t{1} << 20;

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct ShapeCase {
    const char* name;
    std::function<Document()> make;
    // The file write_json writes, without its final line end.
    std::function<std::string()> text;
};

Document parsed(const std::string& text) {
    Result<Document> r = parse_json(text);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : Document();
}

Document with_string(const std::string& s) {
    Document doc;
    doc.root().set_string(s);
    return doc;
}

const ShapeCase kShapes[] = {
    {"plain string", [] { return with_string(std::string(kLong, 'a')); },
     [] { return "\"" + std::string(kLong, 'a') + "\""; }},
    {"quotes", [] { return with_string(std::string(kLong, '"')); },
     [] { return "\"" + repeated("\\\"", kLong) + "\""; }},
    {"control characters", [] { return with_string(std::string(kLong, '\x01')); },
     [] { return "\"" + repeated("\\u0001", kLong) + "\""; }},
    {"outside ASCII", [] { return with_string(repeated("\xC3\xA9", kLong / 2)); },
     [] { return "\"" + repeated("\xC3\xA9", kLong / 2) + "\""; }},
    {"key",
     [] {
         Document doc;
         doc.root().set_object().set(std::string(kLong, '\x1f')).set_integer(1);
         return doc;
     },
     [] {
         return "{" + std::string(platform_line_end()) + "  \"" + repeated("\\u001f", kLong) +
                "\": 1" + std::string(platform_line_end()) + "}";
     }},
    {"whole number",
     [] {
         Document doc;
         doc.root().set_integer_digits("9" + std::string(kLong, '0'));
         return doc;
     },
     [] { return "9" + std::string(kLong, '0'); }},
    {"number beyond a double's range",
     [] { return parsed("1" + std::string(kLong, '0') + "e400"); },
     [] { return "1" + std::string(kLong, '0') + "e400"; }},
    {"many short strings",
     [] {
         Document doc;
         Array& items = doc.root().set_array();
         for (int i = 0; i < 200000; ++i)
             items.push_back().set_string("cue \"" + std::to_string(i) + "\"\t");
         return doc;
     },
     [] {
         const std::string line_end(platform_line_end());
         std::string text = "[";
         for (int i = 0; i < 200000; ++i)
             text +=
                 (i == 0 ? "" : ",") + line_end + "  \"cue \\\"" + std::to_string(i) + "\\\"\\t\"";
         return text + line_end + "]";
     }},
};

class WriterMemory : public TempFolder, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(WriterMemory, TakesABufferOfFixedSizeWhateverTheShape) {
    const ShapeCase& c = GetParam();
    const Document doc = c.make();
    const fs::path file = dir_ / "show.json";
    std::size_t heap = 0;
    {
        const orvtest::HeapPeak peak;
        const Status written = write_json(file, doc.root());
        heap = peak.bytes();
        ASSERT_TRUE(written.ok()) << written.error();
    }
    EXPECT_LT(heap, kMostHeap);
    // Compared without printing megabytes on a failure.
    const std::string expected = c.text() + std::string(platform_line_end());
    const std::string got = contents(file);
    EXPECT_TRUE(got == expected) << got.size() << " bytes written, " << expected.size()
                                 << " expected";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WriterMemory, ::testing::ValuesIn(kShapes), [](const auto& tp) {
    std::string name;
    for (const char ch : std::string_view(tp.param.name))
        name += ch == ' ' || ch == '\'' ? '_' : ch;
    return name;
});

// A long string with escapes goes straight into the document's own memory as it is decoded:
// reading it takes no buffer of its size (nor twice that) from the heap.
TEST(ReaderMemory, DecodesALongEscapedStringWithoutABufferOfItsSize) {
    std::string text = "[\"";
    for (std::size_t i = 0; text.size() < kLong; ++i)
        text += i % 8 == 0 ? "\\n\\u00e9\\\"" : "Licht auf ";
    text += "\", \"end\"]";
    std::size_t heap = 0;
    Result<Document> read = Failure{};
    {
        const orvtest::HeapPeak peak;
        read = parse_json(text);
        heap = peak.bytes();
    }
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_LT(heap, kMostHeap);
    const std::string_view decoded = read->root().as_array()[0].as_string();
    EXPECT_EQ(decoded.substr(0, 6), "\n\xC3\xA9\"Li");
    EXPECT_GT(decoded.size(), kLong / 2);
    EXPECT_EQ(read->root().as_array()[1].as_string(), "end");
}

}  // namespace
}  // namespace showdoc

// What the search for a cue list takes from the heap besides the document: a few words per
// container, however deep the containers lie. The heap is counted through the replaced operator
// new of testsupport/heap_watch.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "blockcaster/core/cuelist.h"
#include "showdoc/json.h"
#include "testsupport/heap_watch.h"

namespace blockcaster {
namespace {

// The most the search may hold per container of the document: its bookkeeping is a few words per
// container, where the document itself takes more than that for each.
constexpr std::size_t kBytesPerContainer = 96;

struct NestedCase {
    const char* name;
    std::size_t levels;    // objects "next" nested in one another below the root
    std::size_t siblings;  // empty objects beside "next" at each level, before it
    bool cue_list;         // the innermost object holds a cue list "cues"
};

void PrintTo(const NestedCase& c, std::ostream* os) {
    *os << c.name;
}

// The show of the case and the number of containers in it.
std::string nested_text(const NestedCase& c, std::size_t& containers) {
    std::string level;
    for (std::size_t i = 0; i < c.siblings; ++i)
        level += "\"s" + std::to_string(i) + "\":{},";
    std::string text;
    for (std::size_t d = 0; d < c.levels; ++d)
        text += "{" + level + "\"next\":";
    text += c.cue_list ? R"({"cues": [{"params": 1}]})" : "{}";
    text.append(c.levels, '}');
    containers = c.levels * (c.siblings + 1) + 1 + (c.cue_list ? 2 : 0);
    return text;
}

std::string expected_path(const NestedCase& c) {
    std::string path = "root";
    for (std::size_t d = 0; d < c.levels; ++d)
        path += ".next";
    return path + ".cues";
}

class CueListSearchMemory : public ::testing::TestWithParam<NestedCase> {};

TEST_P(CueListSearchMemory, GrowsWithTheContainersNotWithTheirDepth) {
    const NestedCase& c = GetParam();
    std::size_t containers = 0;
    showdoc::Result<showdoc::Document> read = showdoc::parse_json(nested_text(c, containers));
    ASSERT_TRUE(read.ok()) << read.error();

    std::optional<CueListLocation> found;
    std::size_t peak = 0;
    {
        const orvtest::HeapPeak heap;
        found = find_cue_list(read->root());
        peak = heap.bytes();
    }
    EXPECT_LE(peak, containers * kBytesPerContainer + expected_path(c).size() * 4)
        << containers << " containers";
    ASSERT_EQ(found.has_value(), c.cue_list);
    if (c.cue_list) {
        EXPECT_EQ(found->path, expected_path(c));
        ASSERT_NE(found->cues, nullptr);
        EXPECT_EQ(found->cues->size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CueListSearchMemory,
                         ::testing::Values(
                             // Every sibling on the way down waits at once, each with its path in
                             // the search that kept one: hundreds of megabytes.
                             NestedCase{"deepest_with_many_siblings", showdoc::kMaxDepth - 2, 100,
                                        false},
                             NestedCase{"deepest_with_many_siblings_and_a_list_at_the_bottom",
                                        showdoc::kMaxDepth - 3, 100, true},
                             NestedCase{"deep_chain_alone", showdoc::kMaxDepth - 3, 0, true},
                             NestedCase{"flat_and_wide", 1, 50000, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace blockcaster

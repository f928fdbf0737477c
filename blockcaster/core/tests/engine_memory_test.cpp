// A run while memory is used up: a file whose work can't get the memory it needs fails, with the
// step it was at, and is left as it was; the run goes on with the other files. The heap refuses
// big requests through the replaced operator new of testsupport/heap_watch.h.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "blockcaster/core/engine.h"
#include "showdoc/clock.h"
#include "showdoc/json.h"
#include "test_support.h"
#include "testsupport/heap_watch.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr std::string_view kShow =
    R"({"show": {"patternCue": [{"name": "Intro", "params": {"dim": 1}}]}})";

// A show of about 2 MB: reading it takes a buffer of its size.
std::string big_show() {
    std::string text = R"({"show": {"notes": ")" + std::string(std::size_t{2} << 20, 'x') +
                       R"(", "patternCue": [{"params": 1}]}})";
    return text;
}

struct Expected {
    const char* file;
    FileResult result;
    const char* error;  // a part of the failure's description; "" for none
};

struct OutOfMemoryCase {
    const char* name;
    std::size_t limit;  // the heap refuses requests above this many bytes
    bool make_backup;
    std::vector<Expected> files;
};

class RunWithoutMemory : public ::testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(RunWithoutMemory, FailsOneFileAtATime) {
    const OutOfMemoryCase& c = GetParam();
    TempDir dir;
    RunRequest request;
    request.target_key = "quaternaryParams";
    request.make_backup = c.make_backup;
    request.workers = 2;
    std::vector<std::string> before;
    for (const Expected& e : c.files) {
        const fs::path file = dir / e.file;
        write_bytes(file, std::string_view(e.file) == "big.json" ? big_show() : std::string(kShow));
        before.push_back(read_bytes(file));
        request.files.push_back(file);
    }
    const showdoc::Document block = [] {
        showdoc::Document d;
        d.root().set_object().set("dim").set_integer(7);
        return d;
    }();
    const showdoc::FixedClock clock({2026, 1, 1, 12, 0, 0});
    const std::atomic<bool> stop{false};
    std::vector<FileOutcome> outcomes;
    RunResult ran;
    {
        const orvtest::RefuseBigAllocations heap(c.limit);
        ran = run_propagation(request, block.root(), clock, stop,
                              [&](const FileOutcome& o) { outcomes.push_back(o); });
    }

    ASSERT_EQ(outcomes.size(), c.files.size());
    std::size_t failed = 0;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const Expected& e = c.files[i];
        SCOPED_TRACE(e.file);
        EXPECT_EQ(outcomes[i].result, e.result);
        EXPECT_NE(outcomes[i].failure.description.find(e.error), std::string::npos)
            << outcomes[i].failure.description;
        if (e.result != FileResult::Changed) {
            EXPECT_EQ(outcomes[i].failure.kind, showdoc::FailureKind::OutOfMemory);
        }
        if (e.result == FileResult::Changed) {
            EXPECT_NE(read_bytes(request.files[i]), before[i]);
        } else {
            ++failed;
            EXPECT_TRUE(read_bytes(request.files[i]) == before[i]) << "left as it was";
        }
    }
    EXPECT_EQ(ran.report.failed(), failed);
    EXPECT_EQ(ran.report.done(), c.files.size());
    // Nothing half-written is left behind.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".orvtmp-", 0), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunWithoutMemory,
    ::testing::Values(OutOfMemoryCase{"no_room_to_read_a_big_file",
                                      std::size_t{1} << 20,
                                      true,
                                      {{"a.json", FileResult::Changed, ""},
                                       {"big.json", FileResult::Unreadable, "not enough memory"},
                                       {"c.json", FileResult::Changed, ""}}},
                      OutOfMemoryCase{"no_room_for_the_writers_buffer",
                                      std::size_t{128} << 10,
                                      false,
                                      {{"a.json", FileResult::WriteFailed, "not enough memory"},
                                       {"big.json", FileResult::Unreadable, "not enough memory"},
                                       {"c.json", FileResult::WriteFailed, "not enough memory"}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace blockcaster

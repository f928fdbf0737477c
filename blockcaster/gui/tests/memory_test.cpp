// The window while memory is used up (a heap that refuses big requests, testsupport/heap_watch.h,
// in a test program of its own): a load that can't get the memory it needs ends in an error box,
// the show loaded before stays, and the window goes on working.
#include <QLabel>

#include "app_fixture.h"
#include "testsupport/heap_watch.h"

namespace bctest {
namespace {

// A show of about 2 MB: reading it takes a buffer of its size.
std::string big_show() {
    return R"({"show": {"notes": ")" + std::string(std::size_t{2} << 20, 'x') +
           R"(", "patternCue": [{"name": "Big", "params": {"dim": 1}}]}})";
}

TEST_F(AppTest, ALoadWithoutMemoryShowsAnErrorBoxAndKeepsTheSource) {
    write_bytes(work / "source.json", kSourceShow);
    write_bytes(work / "big.json", big_show());
    start();
    load_source(work / "source.json");
    const QStringList lines = cue_lines();
    const QString line = w<QLabel>("lbl_source")->text();
    {
        const orvtest::RefuseBigAllocations heap(std::size_t{1} << 20);
        load_source(work / "big.json");
    }
    EXPECT_EQ(error_text(), t("out_of_memory"));
    EXPECT_EQ(cue_lines(), lines);
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), line);
    // With memory again, the same file loads.
    load_source(work / "big.json");
    EXPECT_EQ(cue_lines(), QStringList{QStringLiteral("001  Big")});
}

// A run goes on past a file it hasn't the memory to read, which its log line names.
TEST_F(AppTest, ARunWithoutMemoryForOneFileGoesOn) {
    write_bytes(work / "source.json", kSourceShow);
    const fs::path shows = work / "shows";
    fs::create_directories(shows);
    write_bytes(shows / "a.json", R"({"cues": [{"params": 1}]})");
    write_bytes(shows / "big.json", big_show());
    start();
    load_source(work / "source.json");
    choose_folder(shows);
    tick_files({0, 1});
    {
        const orvtest::RefuseBigAllocations heap(std::size_t{1} << 20);
        apply_yes();
    }
    EXPECT_TRUE(log_lines().contains(
        t("log_error_file",
          {{"file", "big.json"}, {"err", failure(showdoc::out_of_memory_failure())}})))
        << log_lines().join('\n').toStdString();
    EXPECT_EQ(read_bytes(shows / "big.json"), big_show());
    EXPECT_EQ(dialogs.last_box().kind, "warning");
}

}  // namespace
}  // namespace bctest

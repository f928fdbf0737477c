// The window while memory is used up (a heap that refuses big requests, testsupport/heap_watch.h,
// in a test program of its own): a load or a save that can't get the memory it needs fails with
// an error box that says so, nothing is written, and the window goes on working.
#include "gui_fixture.h"
#include "testsupport/heap_watch.h"

namespace showsplicer::gui_test {
namespace {

constexpr const char* kSource = R"({"show": {"name": "Quelle", "patternCue": [{"name": "A"}]}})";
constexpr const char* kTarget = R"({"show": {"name": "Ziel", "patternCue": []}})";

// A show of about 2 MB: reading it takes a buffer of its size.
std::string big_show() {
    return R"({"show": {"notes": ")" + std::string(std::size_t{2} << 20, 'x') +
           R"(", "patternCue": [{"name": "Big"}]}})";
}

class SplicerMemoryTest : public SplicerTest {
  protected:
    void SetUp() override {
        SplicerTest::SetUp();
        start_in("de");
    }
};

TEST_F(SplicerMemoryTest, ALoadWithoutMemoryIsAFailedLoad) {
    load_target(kTarget);
    const QString big = data_file(QStringLiteral("big.json"), big_show());
    {
        const orvtest::RefuseBigAllocations heap(std::size_t{1} << 20);
        browse("btn_browse_source", big);
    }
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.text, de("msg_error_source_load", {{"error", "nicht genügend Arbeitsspeicher"}}));
    EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_error"));
    EXPECT_FALSE(save_enabled());
    // With memory again, the same file loads.
    browse("btn_browse_source", big);
    EXPECT_EQ(cue_texts(), QStringList{QStringLiteral("[0] Big | UUID: <ohne UUID>")});
    EXPECT_TRUE(save_enabled());
}

// Here the memory runs out before the save begins (comparing the target with its file on disk
// reads it in pieces bigger than the heap allows): the window's own catch says so.
TEST_F(SplicerMemoryTest, ASaveWithoutMemoryChangesNothing) {
    load_source(kSource);
    const QString target = load_target(kTarget);
    tick(0);
    const QString log_before = log();
    {
        const orvtest::RefuseBigAllocations heap(std::size_t{128} << 10);
        click("btn_save");
    }
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, de("msg_error_source_load_title"));
    EXPECT_EQ(box.text, de("msg_error_out_of_memory"));
    EXPECT_EQ(read_bytes(path_of(target)), kTarget);
    EXPECT_EQ(log(), log_before);
    // With memory again, the cue goes in once.
    click("btn_save");
    EXPECT_EQ(dialogs.last_box().kind, "information");
    EXPECT_NE(read_bytes(path_of(target)).find("\"A\""), std::string::npos);
}

}  // namespace
}  // namespace showsplicer::gui_test

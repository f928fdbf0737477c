// Loading the source show, its cue list and the group block preview.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <functional>

#include "app_fixture.h"
#include "showdoc/json.h"

namespace bctest {
namespace {

// A row is the one-based position padded to three digits, two spaces, the name and, after three
// spaces, the id in parentheses. The second row has no id part and the third no name part; the
// last keeps its tags as plain characters.
const QStringList kSourceLines = {
    QStringLiteral("001  Intro   (a1)"),
    QStringLiteral("002  Empty"),
    QStringLiteral("003  (n3)"),
    QStringLiteral("004  <b>Finale</b>   (7)"),
};

// Each test gets a fresh fixture with the source show already on disk, but no window: a test calls
// start() and then loads the file itself, so it can place further files first. The helpers build
// the expected texts that the tests compare with the window.
class SourceTest : public AppTest {
  protected:
    // The constructor of AppTest has finished at this point, so the work folder can be used here.
    SourceTest() { write_bytes(source(), kSourceShow); }

    fs::path source() const { return work / "source.json"; }

    // Gives just the first line of a preview; callers append an empty line and the JSON block. The
    // cue is passed as its whole list row, such as "001  Intro   (a1)", not as the bare name.
    QString header(const char* cue, int g, const char* key) const {
        return t("preview_header", {{"cue", cue}, {"g", g}, {"group_key", key}});
    }
    // This text stands alone in the preview, without a header, when the cue has no block for the
    // group or has null there.
    QString missing(int g, std::string_view key) const {
        return t("preview_group_missing", {{"g", g}, {"group_key", key}});
    }
    // The cue path is fixed, so this fits shows that keep their list under show.patternCue. A test
    // that loads another shape has to build its line itself.
    QString source_line(const fs::path& file, int n) const {
        return t("source_loaded",
                 {{"path", showdoc::path_to_utf8(file)}, {"cuepath", "show.patternCue"}, {"n", n}});
    }
};

TEST_F(SourceTest, LoadingListsTheCuesSelectsTheFirstAndPreviewsItsBlock) {
    start();
    load_source(source());

    // The size is asserted before front() is used, because a missing call would otherwise mean
    // reading from an empty list. The same holds for the two filters.
    const auto choosers = dialogs.calls_of(QStringLiteral("open_file"));
    ASSERT_EQ(choosers.size(), 1);
    EXPECT_EQ(choosers.front().title, t("load_source_title"));
    ASSERT_EQ(choosers.front().filters.size(), 2);
    EXPECT_EQ(choosers.front().filters[0].name, t("json_files"));
    EXPECT_EQ(choosers.front().filters[0].pattern, QStringLiteral("*.json"));
    EXPECT_EQ(choosers.front().filters[1].name, t("all_files"));
    EXPECT_EQ(choosers.front().filters[1].pattern, QStringLiteral("*.*"));

    EXPECT_EQ(cue_lines(), kSourceLines);
    EXPECT_EQ(selected_cue_row(), 0);
    EXPECT_EQ(w<QListWidget>("lst_cues")->currentRow(), 0);
    // Nobody has chosen a group yet, so the block is that of group 4, the one checked at start.
    // The number 1.5 has to come through the load and the rendering unchanged.
    EXPECT_EQ(preview(), header("001  Intro   (a1)", 4, "quaternaryParams") +
                             "\n\n{\n  \"color\": \"red\",\n  \"level\": 1.5\n}");
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), source_line(source(), 4));
    EXPECT_EQ(log_lines(), QStringList{t("log_loaded_source",
                                         {{"n", 4}, {"path", showdoc::path_to_utf8(source())}})});
    // These controls are disabled until a source is there, so a successful load must have switched
    // them on.
    for (const char* name : {"lst_cues", "btn_all_on", "btn_all_off", "btn_apply", "btn_check"}) {
        EXPECT_TRUE(w<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("error")).isEmpty());
}

TEST_F(SourceTest, CancelledChooserChangesNothing) {
    start();
    click(w<QPushButton>("btn_load_source"));  // no scripted answer: the user cancels
    // Shows that the click did reach the chooser; without this, the checks below would also pass
    // for a button that does nothing.
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("open_file")).size(), 1);
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("error")).isEmpty());
    EXPECT_TRUE(cue_lines().isEmpty());
    EXPECT_FALSE(w<QWidget>("lst_cues")->isEnabled());
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), t("no_source_loaded"));
    EXPECT_TRUE(preview().isEmpty());
    EXPECT_TRUE(log_lines().isEmpty());
}

TEST_F(SourceTest, PreviewShowsTheBlockOfTheChosenCueAndGroup) {
    // The expected text is either the word "missing" or three parts joined by '|': the cue's row,
    // the group's key and the rendered block. An empty block is not missing: row 1 has {} and gets
    // a header, while null in row 2 counts as missing.
    const struct {
        int row;
        int group;
        QString expected;
    } cases[] = {
        {0, 1, "001  Intro   (a1)|params|{\n  \"dimmer\": 10\n}"},
        {0, 2, "missing"},
        {0, 4, "001  Intro   (a1)|quaternaryParams|{\n  \"color\": \"red\",\n  \"level\": 1.5\n}"},
        {1, 1, "002  Empty|params|{}"},
        {1, 4, "002  Empty|quaternaryParams|{}"},
        {2, 1, "missing"},  // null
        {2, 4, "missing"},  // not there
        {3, 2, "004  <b>Finale</b>   (7)|secondaryParams|{\n  \"x\": true\n}"},
        {3, 3, "missing"},
    };
    // One window goes through the whole table, so the preview also has to change from a block to
    // the missing text and back.
    start();
    load_source(source());
    for (const auto& c : cases) {
        select_cue(c.row);
        choose_source_group(c.group);
        // The key is worked out from the group number, since a "missing" entry of the table
        // doesn't carry one.
        const char* key = c.group == 1   ? "params"
                          : c.group == 2 ? "secondaryParams"
                          : c.group == 3 ? "tertiaryParams"
                                         : "quaternaryParams";
        QString expected;
        if (c.expected == QStringLiteral("missing")) {
            expected = missing(c.group, key);
        } else {
            // Case {0, 1} splits into "001  Intro   (a1)", "params" and the block with the dimmer.
            // No part may contain a '|' itself, or the indexes would shift.
            const QStringList parts = c.expected.split(QLatin1Char('|'));
            expected = t("preview_header", {{"cue", parts[0].toStdString()},
                                            {"g", c.group},
                                            {"group_key", parts[1].toStdString()}}) +
                       "\n\n" + parts[2];
        }
        EXPECT_EQ(preview(), expected) << "row " << c.row << ", group " << c.group;
        // Choosing a group must leave the cue selection where it was.
        EXPECT_EQ(selected_cue_row(), c.row);
    }
}

TEST_F(SourceTest, SwitchingTheGroupFrom4To1RendersTheParamsBlock) {
    start();
    load_source(source());
    // Makes sure the block of group 4 is on show first; the block of group 1 has no "color", so
    // the later comparison proves a real change.
    ASSERT_TRUE(preview().contains(QStringLiteral("\"color\"")));
    choose_source_group(1);
    EXPECT_EQ(preview(), header("001  Intro   (a1)", 1, "params") + "\n\n{\n  \"dimmer\": 10\n}");
}

TEST_F(SourceTest, NoSelectionShowsTheNoSelectionText) {
    start();
    load_source(source());
    auto* list = w<QListWidget>("lst_cues");
    // The load has selected row 0, and a click with Ctrl held on a selected row takes the
    // selection away. The rectangle of an item is in viewport coordinates, so the click goes to
    // the viewport and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(selected_cue_row(), -1);
    EXPECT_EQ(preview(), t("preview_no_selection"));
}

TEST_F(SourceTest, PreviewIsReadOnly) {
    start();
    load_source(source());
    const QString before = preview();
    auto* area = w<QPlainTextEdit>("txt_preview");
    // Typing would insert text and Delete would remove some, so the two together cover both ways
    // of changing the preview.
    area->setFocus();
    QTest::keyClicks(area, "typed");
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(preview(), before);
}

TEST_F(SourceTest, SelectingTextInThePreviewKeepsTheListSelection) {
    start();
    load_source(source());
    select_cue(1);
    choose_source_group(1);
    const QString before = preview();
    auto* area = w<QPlainTextEdit>("txt_preview");
    // A cursor at the start of the document has a very narrow rectangle at the left of the first
    // letter. Four pixels to the right the double click lands on the first word.
    const QPoint first_line =
        area->cursorRect(QTextCursor(area->document())).center() + QPoint(4, 0);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), first_line);
    area->setFocus();
    // The double click has selected a word; Shift+End then moves the end of the selection to the
    // end of the line.
    QTest::keyClick(area, Qt::Key_End, Qt::ShiftModifier);
    // Without a selection in the preview the two checks after this would say nothing about its
    // effect on the list.
    ASSERT_TRUE(area->textCursor().hasSelection());
    EXPECT_EQ(selected_cue_row(), 1);
    EXPECT_EQ(preview(), before);
}

// A second load that fails keeps the first source: list, selection, preview, source line.
struct FailedLoadCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Runs inside the test, because the work folder belongs to one fixture and isn't known when
    // the cases are listed.
    std::function<fs::path(const fs::path& work)> make;  // returns the file to load
    bool no_cue_list;                                    // else a failed read
};

class FailedSecondLoadTest : public SourceTest,
                             public ::testing::WithParamInterface<FailedLoadCase> {};

// Takes a snapshot of the window after a good load, lets a second load fail and compares. Row 1
// and group 1 are chosen because they differ from the values a fresh load starts with, so a reset
// would be noticed.
TEST_P(FailedSecondLoadTest, KeepsTheFirstSourceAndShowsTheError) {
    start();
    load_source(source());
    select_cue(1);
    choose_source_group(1);
    const QStringList lines = cue_lines();
    const QString shown_preview = preview();
    const QString shown_source = w<QLabel>("lbl_source")->text();
    const QStringList log_before = log_lines();

    const fs::path second = GetParam().make(work);
    // The capture spans just the failing load, so the trace can't contain output of the first one.
    // It has to be closed before another capture may begin.
    testing::internal::CaptureStderr();
    load_source(second);
    const std::string trace = testing::internal::GetCapturedStderr();

    if (GetParam().no_cue_list) {
        EXPECT_EQ(error_text(), t("no_cues_found"));
    } else {
        // Reads the same file once more to learn which failure to expect, so the cases needn't
        // repeat its wording. The box gets the failure as a translated text, while stderr gets the
        // untranslated error.
        const showdoc::Result<showdoc::Document> read = showdoc::read_json(second);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(error_text(), t("failed_load") + "\n\n" + qs(failure(read.failure())));
        EXPECT_NE(trace.find(read.error()), std::string::npos) << trace;
    }
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(cue_lines(), lines);
    EXPECT_EQ(selected_cue_row(), 1);
    EXPECT_EQ(preview(), shown_preview);
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), shown_source);
    // A failed load is reported in its box and leaves no line in the log panel.
    EXPECT_EQ(log_lines(), log_before);
    EXPECT_TRUE(w<QWidget>("btn_apply")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedSecondLoadTest,
    ::testing::Values(
        FailedLoadCase{"NoCueList",
                       [](const fs::path& dir) {
                           // This is valid JSON with a list in the right place, but the list is
                           // empty, which counts as having no cues.
                           write_bytes(dir / "plain.json",
                                       R"({"show": {"name": "x", "patternCue": []}})");
                           return dir / "plain.json";
                       },
                       true},
        FailedLoadCase{"InvalidJson",
                       [](const fs::path& dir) {
                           // The text stops inside an open array, so the parser reaches the end of
                           // the input too early.
                           write_bytes(dir / "broken.json", "{\"show\": {\"patternCue\": [");
                           return dir / "broken.json";
                       },
                       false},
        FailedLoadCase{"ByteOrderMark",
                       [](const fs::path& dir) {
                           // Three bytes of a UTF-8 byte order mark precede a show that loads well
                           // without them, so the mark alone makes the read fail.
                           write_bytes(dir / "bom.json", std::string("\xEF\xBB\xBF") + kSourceShow);
                           return dir / "bom.json";
                       },
                       false},
        FailedLoadCase{"Missing", [](const fs::path& dir) { return dir / "gone.json"; }, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(SourceTest, FailedFirstLoadLeavesTheWindowAsAtStart) {
    write_bytes(work / "broken.json", "[1, 2");
    start();
    testing::internal::CaptureStderr();
    load_source(work / "broken.json");
    // The captured text isn't needed, but fetching it ends the capture.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error_text().startsWith(t("failed_load") + "\n\n"));
    EXPECT_TRUE(cue_lines().isEmpty());
    EXPECT_FALSE(w<QWidget>("lst_cues")->isEnabled());
    EXPECT_FALSE(w<QWidget>("btn_apply")->isEnabled());
    EXPECT_FALSE(w<QWidget>("btn_check")->isEnabled());
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), t("no_source_loaded"));
}

TEST_F(SourceTest, ASecondLoadReplacesTheSource) {
    const fs::path other = work / "other.json";
    // Differs from the first show in several ways at once: the list lies under "cues", the cue has
    // a title in place of a name, and its id is a number.
    write_bytes(other, R"({"cues": [{"title": "Only", "id": 12, "params": {"k": [1, 2]}}]})");
    start();
    load_source(source());
    select_cue(2);
    choose_source_group(1);
    load_source(other);
    EXPECT_EQ(cue_lines(), QStringList{QStringLiteral("001  Only   (12)")});
    // Row 2 doesn't exist in the new list, and the selection starts again at the first row. The
    // chosen group does survive: the preview below is still that of group 1.
    EXPECT_EQ(selected_cue_row(), 0);
    EXPECT_EQ(preview(),
              header("001  Only   (12)", 1, "params") + "\n\n{\n  \"k\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(w<QLabel>("lbl_source")->text(),
              t("source_loaded",
                {{"path", showdoc::path_to_utf8(other)}, {"cuepath", "cues"}, {"n", 1}}));
    // The log keeps the line of the first load and adds one for the second.
    EXPECT_EQ(log_lines().size(), 2);
}

TEST_F(SourceTest, NamesThatLookLikeMarkupAreShownAsWritten) {
    const fs::path odd = work / kMarkupFileName;
    write_bytes(odd, kSourceShow);
    start();
    load_source(odd);
    auto* line = w<QLabel>("lbl_source");
    // With automatic detection a label would render tags found in a path, so the format itself is
    // checked besides the text.
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_EQ(line->text(), source_line(odd, 4));
    EXPECT_EQ(cue_lines().back(), QStringLiteral("004  <b>Finale</b>   (7)"));
    EXPECT_TRUE(log_lines().back().contains(QString::fromLatin1(kMarkupFileName)));
}

TEST_F(SourceTest, NonAsciiPathsWork) {
    // Folder and file name both go through the UTF-8 conversion, because a path built straight
    // from a narrow string is read in the system's own encoding on Windows.
    const fs::path folder = work / showdoc::path_from_utf8("Bühne 2026");
    fs::create_directories(folder);
    const fs::path file = folder / showdoc::path_from_utf8("Überraschung.json");
    write_bytes(file, kSourceShow);
    start();
    load_source(file);
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("error")).isEmpty());
    EXPECT_EQ(cue_lines(), kSourceLines);
    EXPECT_TRUE(w<QLabel>("lbl_source")->text().contains(path_qs(file)));
}

}  // namespace
}  // namespace bctest

// The target folder, its file list and the propagation run.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <map>

#include "app_fixture.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/targets.h"

namespace bctest {
namespace {

// Two cues: A has the target key, B doesn't.
constexpr const char* kShowA =
    R"({"show": {"name": "One", "patternCue": [
  {"name": "A", "params": {"old": 1}, "secondaryParams": {"x": 1}},
  {"name": "B", "secondaryParams": {}}
]}})";

constexpr const char* kShowAAfter = R"({
  "show": {
    "name": "One",
    "patternCue": [
      {
        "name": "A",
        "params": {
          "color": "red",
          "level": 1.5
        },
        "secondaryParams": {
          "x": 1
        }
      },
      {
        "name": "B",
        "secondaryParams": {},
        "params": {
          "color": "red",
          "level": 1.5
        }
      }
    ]
  }
}
)";

// A cue list that only the scan finds.
constexpr const char* kShowB =
    R"({"data": {"cues": [{"name": "C", "params": 1, "tertiaryParams": [1, 2]}]},
 "meta": {"version": 3}})";

constexpr const char* kShowBAfter = R"({
  "data": {
    "cues": [
      {
        "name": "C",
        "params": {
          "color": "red",
          "level": 1.5
        },
        "tertiaryParams": [
          1,
          2
        ]
      }
    ]
  },
  "meta": {
    "version": 3
  }
}
)";

constexpr const char* kShowC = R"({"show": {"patternCue": [{"name": "D", "params": {}}]}})";

class TargetTest : public AppTest {
  protected:
    TargetTest() : shows(work / "shows") {
        write_bytes(work / "source.json", kSourceShow);
        fs::create_directories(shows / "sub");
        write_bytes(shows / "a.json", kShowA);
        write_bytes(shows / "b.json", kShowB);
        write_bytes(shows / "c.json", kShowC);
        write_bytes(shows / "notes.txt", "not a show");
        write_bytes(shows / "a.json.bak.20250101-000000", kShowA);
        write_bytes(shows / "sub" / "deep.json", kShowA);
    }

    // Loads the source, chooses the folder and the groups.
    void prepare(int source_group = 4, int target_group = 1) {
        start();
        load_source(work / "source.json");
        choose_folder(shows);
        choose_source_group(source_group);
        choose_target_group(target_group);
    }

    QString done_text(int ok, int skip, int cues) const {
        return t("done_text", {{"ok", ok}, {"skip", skip}, {"cues", cues}});
    }
    QString failed_line(int n) const { return "\n" + t("done_failed_line", {{"n", n}}); }
    QString not_reached_line(int n) const { return "\n" + t("done_not_reached_line", {{"n", n}}); }
    QString modified(const char* file, int cues, const char* cuepath) const {
        return t("log_modified_file", {{"file", file}, {"cues", cues}, {"cuepath", cuepath}});
    }
    QStringList run_log(const QStringList& before) const { return log_lines().mid(before.size()); }
    // The line that names the command undoing a run in folder whose backups carry stamp; the
    // folder is one word for the shell (quoted when it holds a space).
    QString undo(const fs::path& folder, const std::string& stamp = kStamp) const {
        std::string word = showdoc::path_to_utf8(folder);
        if (word.find(' ') != std::string::npos) {
#ifdef _WIN32
            word = "\"" + word + "\"";
#else
            word = "'" + word + "'";
#endif
        }
        return t("undo_line", {{"command", "showtool restore --stamp " + stamp + " " + word}});
    }

    // What the question before a run says after the groups' question: the source show and the
    // cue, the folder of the shows, and whether backups are made.
    QString what_else(const char* cue, bool backups) const {
        return t("confirm_source_line", {{"file", "source.json"}, {"cue", cue}}) + "\n" +
               t("confirm_folder_line", {{"path", showdoc::path_to_utf8(shows)}}) + "\n" +
               t(backups ? "confirm_backup_line" : "confirm_no_backup_line");
    }
    // The file list's rows without their results.
    QStringList row_texts() const {
        QStringList texts;
        for (int row = 0; row < file_list()->row_count(); ++row)
            texts << file_list()->row_text(row);
        return texts;
    }
    // Each row as shown, its icon, and its tooltip as the user reads it (the tooltip is rich
    // text made of the reason) and its accessible description; they must say the same.
    struct ShownRow {
        QString label;
        bool icon = false;
        QString tooltip;
    };
    std::vector<ShownRow> shown_rows() const {
        std::vector<ShownRow> rows;
        const QAbstractItemModel* model = file_list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row, 0);
            QTextDocument tip;
            tip.setHtml(at.data(Qt::ToolTipRole).toString());
            rows.push_back({at.data(Qt::DisplayRole).toString(),
                            !at.data(Qt::DecorationRole).value<QIcon>().isNull(),
                            tip.toPlainText()});
            EXPECT_EQ(at.data(Qt::AccessibleDescriptionRole).toString(), rows.back().tooltip)
                << row;
        }
        return rows;
    }
    void expect_rows(const std::vector<ShownRow>& expected) const {
        const std::vector<ShownRow> rows = shown_rows();
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, expected[i].label) << i;
            EXPECT_EQ(rows[i].icon, expected[i].icon) << i;
            EXPECT_EQ(rows[i].tooltip, expected[i].tooltip) << i;
        }
    }
    bool no_results() const {
        const std::vector<ShownRow> rows = shown_rows();
        return std::all_of(rows.begin(), rows.end(), [&](const ShownRow& row) {
            return !row.icon && row.tooltip.isEmpty() && row_texts().contains(row.label);
        });
    }

    // A folder of shows of each kind: 1_good.json (one cue), 2_invalid.json (not JSON),
    // 3_nocues.json (no cue list), 4_good.json (two cues).
    fs::path mixed_folder() const {
        const fs::path mixed = work / "mixed";
        fs::create_directories(mixed);
        write_bytes(mixed / "1_good.json", kShowC);
        write_bytes(mixed / "2_invalid.json", "{\"show\": ");
        write_bytes(mixed / "3_nocues.json", R"({"show": {"name": "no cues"}})");
        write_bytes(mixed / "4_good.json", kShowA);
        return mixed;
    }

    // The stamp of every run of these tests, from the window's clock.
    static constexpr const char* kStamp = "20260314-150926";
    fs::path shows;
};

// ----------------------------------------------------------------------------------------------
// Folder and file list

TEST_F(TargetTest, ChoosingAFolderListsItsShowFilesUnticked) {
    start();
    choose_folder(shows);
    const auto choosers = dialogs.calls_of(QStringLiteral("choose_folder"));
    ASSERT_EQ(choosers.size(), 1);
    EXPECT_EQ(choosers.front().title, t("choose_folder_title"));
    EXPECT_EQ(w<QLineEdit>("ent_folder")->text(),
              t("folder_selected", {{"path", showdoc::path_to_utf8(shows)}}));
    EXPECT_EQ(file_rows(), (QStringList{"a.json", "b.json", "c.json"}));
    EXPECT_TRUE(ticked_files().isEmpty());
    EXPECT_EQ(log_lines(), QStringList{t("log_found_files",
                                         {{"n", 3}, {"path", showdoc::path_to_utf8(shows)}})});
}

// The rows of a folder come with their texts, the source's mark among them, in one piece: no row
// is shown empty first and then changed.
TEST_F(TargetTest, AFoldersRowsComeWithTheirTextsAtOnce) {
    write_bytes(shows / "source.json", kSourceShow);
    start();
    load_source(shows / "source.json");
    int rows_changed = 0;
    int resets = 0;
    QAbstractItemModel* model = file_list()->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++rows_changed; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] {
        ++resets;
        // Already whole when the list shows it.
        EXPECT_EQ(model->rowCount(), 4);
        EXPECT_EQ(model->index(3, 0).data().toString(),
                  t("target_is_source", {{"file", "source.json"}}));
    });
    choose_folder(shows);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rows_changed, 0);
    EXPECT_EQ(file_rows(), (QStringList{"a.json", "b.json", "c.json",
                                        t("target_is_source", {{"file", "source.json"}})}));
}

TEST_F(TargetTest, ListIsSortedByPathAndMatchesOnlyShowFiles) {
    const fs::path mixed = work / "mixed";
    fs::create_directories(mixed / "folder.json");
    for (const char* name : {"c.json", "a.json", "B.json", "UPPER.JSON",
                             "a.json.bak.20250101-000000", "x.json.txt", "b.jso"}) {
        write_bytes(mixed / name, kShowC);
    }
    start();
    choose_folder(mixed);
#ifdef _WIN32
    const QStringList expected = {"a.json", "B.json", "c.json", "UPPER.JSON"};
#else
    const QStringList expected = {"B.json", "a.json", "c.json"};
#endif
    EXPECT_EQ(file_rows(), expected);
}

TEST_F(TargetTest, CancelledFolderChooserChangesNothing) {
    start();
    choose_folder(shows);
    tick_files({1});
    click(w<QPushButton>("btn_folder"));  // no answer: cancelled
    EXPECT_EQ(w<QLineEdit>("ent_folder")->text(),
              t("folder_selected", {{"path", showdoc::path_to_utf8(shows)}}));
    EXPECT_EQ(file_rows(), (QStringList{"a.json", "b.json", "c.json"}));
    EXPECT_EQ(ticked_files(), QList<int>{1});
    EXPECT_EQ(log_lines().size(), 1);
}

// A folder that is gone by the time it is opened is no empty folder: an error box names it, and
// the folder and its list stay those chosen before, ticks included. (A folder that exists but
// can't be listed takes the same road with the "folder_unreadable" box; the tests run as root,
// who may list every folder, so that box is checked at the listing itself.)
TEST_F(TargetTest, AFolderThatIsGoneLeavesTheListAsItWas) {
    start();
    choose_folder(shows);
    tick_files({1});
    const QStringList log_before = log_lines();
    const fs::path gone = work / "gone";
    choose_folder(gone);
    ASSERT_FALSE(showdoc::list_target_files(gone).ok());
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, t("error"));
    EXPECT_EQ(box.text, t("folder_not_found", {{"path", showdoc::path_to_utf8(gone)}}));
    EXPECT_EQ(w<QLineEdit>("ent_folder")->text(),
              t("folder_selected", {{"path", showdoc::path_to_utf8(shows)}}));
    EXPECT_EQ(file_rows(), (QStringList{"a.json", "b.json", "c.json"}));
    EXPECT_EQ(ticked_files(), QList<int>{1});
    EXPECT_EQ(log_lines(), log_before);
}

#ifndef _WIN32
// Control characters in a name are shown escaped in the log: no name can pass for a line.
TEST_F(TargetTest, ControlCharactersInTheFolderNameAreEscapedInTheLog) {
    const fs::path odd = work / "Tour\n[12:00:00] Fertig";
    fs::create_directories(odd);
    write_bytes(odd / "a.json", kShowC);
    start();
    choose_folder(odd);
    EXPECT_EQ(
        log_lines(),
        QStringList{
            t("log_found_files",
              {{"n", 1}, {"path", showdoc::path_to_utf8(work) + "/Tour\\n[12:00:00] Fertig"}})});
}
#endif

TEST_F(TargetTest, FolderWithoutShowFilesShowsTheNotice) {
    const fs::path empty = work / "empty";
    fs::create_directories(empty / "inner.json");  // a folder named like a show file
    write_bytes(empty / "show.json.bak.20250101-000000", kShowA);
    start();
    choose_folder(empty);
    EXPECT_TRUE(file_rows().isEmpty());
    auto* notice = w<QLabel>("lbl_no_files");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), t("no_json_found"));
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(last_log_line(), t("log_no_json", {{"path", showdoc::path_to_utf8(empty)}}));
}

TEST_F(TargetTest, ANewFolderReplacesTheListAndItsTicks) {
    const fs::path other = work / "other";
    fs::create_directories(other);
    write_bytes(other / "z.json", kShowC);
    start();
    fs::create_directories(work / "empty");
    choose_folder(work / "empty");
    ASSERT_TRUE(w<QLabel>("lbl_no_files")->isVisible());
    choose_folder(work);
    EXPECT_EQ(file_rows(), QStringList{"source.json"});
    EXPECT_FALSE(w<QLabel>("lbl_no_files")->isVisible());
    choose_folder(shows);
    tick_files({0, 2});
    choose_folder(other);
    EXPECT_EQ(file_rows(), QStringList{"z.json"});
    EXPECT_TRUE(ticked_files().isEmpty());
}

TEST_F(TargetTest, SelectAllAndNoneTickEveryFile) {
    prepare();
    tick_files({1});
    click(w<QPushButton>("btn_all_on"));
    EXPECT_EQ(ticked_files(), (QList<int>{0, 1, 2}));
    click(w<QPushButton>("btn_all_off"));
    EXPECT_TRUE(ticked_files().isEmpty());
}

TEST_F(TargetTest, FileNamesAreShownAsWritten) {
    const fs::path odd = work / "odd";
    fs::create_directories(odd);
    write_bytes(odd / kMarkupFileName, kShowC);
    start();
    choose_folder(odd);
    // Plain text: the tags and the '&' show as they are in the name.
    EXPECT_EQ(file_rows(), QStringList{QString::fromLatin1(kMarkupFileName)});
}

// ----------------------------------------------------------------------------------------------
// The run

TEST_F(TargetTest, Group4Into1ChangesEveryCueOfEveryTickedFileAndNothingElse) {
    prepare(4, 1);
    tick_files({0, 1});
    const QStringList before = log_lines();
    apply_yes();

    const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front().title, t("confirm_title"));
    EXPECT_EQ(questions.front().text,
              t("confirm_text",
                {{"n", 2}, {"sg", 4}, {"tg", 1}, {"sk", "quaternaryParams"}, {"tk", "params"}}) +
                  "\n\n" + what_else("001  Intro   (a1)", true));
    EXPECT_EQ(questions.front().style, desktop::QuestionStyle::Question);
    EXPECT_EQ(read_bytes(shows / "a.json"), platform_text(kShowAAfter));
    EXPECT_EQ(read_bytes(shows / "b.json"), platform_text(kShowBAfter));
    EXPECT_EQ(read_bytes(shows / "c.json"), kShowC);
    EXPECT_EQ(read_bytes(shows / "sub" / "deep.json"), kShowA);
    EXPECT_EQ(read_bytes(work / "source.json"), kSourceShow);

    // The log and the summary end with the command that undoes the run.
    EXPECT_EQ(run_log(before), (QStringList{modified("a.json", 2, "show.patternCue"),
                                            modified("b.json", 1, "root.data.cues"), undo(shows)}));
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("information"));
    EXPECT_EQ(box.title, t("done_title"));
    EXPECT_EQ(box.text, done_text(2, 0, 3) + "\n\n" + undo(shows));

    const auto progress = dialogs.calls_of(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.front().title, t("progress_title"));
    EXPECT_EQ(progress.front().text, t("progress_stop"));
    // The file the run waits for next, then the end.
    EXPECT_EQ(dialogs.progress_updates, (QStringList{"0/2 a.json", "1/2 b.json", "2/2 "}));
    // Log lines carry the time of the window's clock.
    EXPECT_TRUE(w<QPlainTextEdit>("txt_log")->toPlainText().endsWith(
        "[15:09:26] " + modified("b.json", 1, "root.data.cues") + "\n[15:09:26] " + undo(shows) +
        "\n"));
}

TEST_F(TargetTest, AFileTickedByAnAssistiveToolIsRewritten) {
    prepare(4, 1);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(file_list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface* b = list->child(1);
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("b.json"));
    b->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(ticked_files(), QList<int>{1});
    apply_yes();
    EXPECT_EQ(read_bytes(shows / "a.json"), kShowA);
    EXPECT_EQ(read_bytes(shows / "b.json"), platform_text(kShowBAfter));
}

TEST_F(TargetTest, ARunLeavesTheListTheTicksAndTheSourceAsTheyWere) {
    prepare(4, 1);
    tick_files({0, 2});
    const QStringList lines = cue_lines();
    const QString shown = preview();
    apply_yes();
    EXPECT_EQ(row_texts(), (QStringList{"a.json", "b.json", "c.json"}));
    EXPECT_EQ(ticked_files(), (QList<int>{0, 2}));
    EXPECT_EQ(cue_lines(), lines);
    EXPECT_EQ(selected_cue_row(), 0);
    EXPECT_EQ(preview(), shown);
}

TEST_F(TargetTest, SameSourceAndTargetGroupAndUnchangedBlocksAreStillWritten) {
    const std::string compact =
        R"({"show": {"patternCue": [{"quaternaryParams": {"color": "red", "level": 1.5}}]}})";
    write_bytes(shows / "a.json", compact);
    prepare(4, 4);
    tick_files({0});
    apply_yes();
    EXPECT_EQ(read_bytes(shows / "a.json"), platform_text(R"({
  "show": {
    "patternCue": [
      {
        "quaternaryParams": {
          "color": "red",
          "level": 1.5
        }
      }
    ]
  }
}
)"));
    EXPECT_EQ(dialogs.last_box().text, done_text(1, 0, 1) + "\n\n" + undo(shows));
    EXPECT_EQ(files_starting_with(shows, "a.json.bak.").size(), 2u);  // the old one and this run's
}

// The preconditions, in their order: each row satisfies those above it.
TEST_F(TargetTest, PreconditionsAreCheckedInOrder) {
    start();
    const auto expect_error = [&](const QString& text, const char* step) {
        const auto before = dialogs.calls.size();
        app->apply_changes();  // also reachable while the button is disabled
        ASSERT_EQ(dialogs.calls.size(), before + 1) << step;
        EXPECT_EQ(error_text(), text) << step;
        EXPECT_TRUE(dialogs.calls_of(QStringLiteral("ask_yes_no")).isEmpty()) << step;
    };

    // Folder chosen and a file ticked, but no source.
    choose_folder(shows);
    tick_files({0});
    expect_error(t("no_source_loaded"), "no source");

    // Source loaded, folder and tick as before, but no cue selected.
    load_source(work / "source.json");
    auto deselect = [&] {
        auto* list = w<QListWidget>("lst_cues");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(selected_cue_row(), -1);
    };
    deselect();
    expect_error(t("no_cue_selected"), "no cue");

    // A new window: source loaded, no cue selected and no folder.
    app.reset();
    start();
    load_source(work / "source.json");
    deselect();
    expect_error(t("no_cue_selected"), "no cue, no folder");

    select_cue(0);
    expect_error(t("no_folder"), "no folder");

    choose_folder(shows);
    expect_error(t("no_targets_selected"), "no ticked file");
    click(w<QPushButton>("btn_apply"));  // the same through the button
    EXPECT_EQ(error_text(), t("no_targets_selected"));

    tick_files({0});
    select_cue(2);  // no quaternaryParams
    expect_error(t("source_group_missing", {{"g", 4}}), "group missing");
    choose_source_group(1);  // null params
    expect_error(t("source_group_missing", {{"g", 1}}), "group null");

    EXPECT_EQ(read_bytes(shows / "a.json"), kShowA);
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("information")).isEmpty());
}

TEST_F(TargetTest, TheConfirmationIsAskedWithNoAsItsDefault) {
    prepare();
    tick_files({0});
    dialogs.yes_no_answers.push_back(false);
    click(w<QPushButton>("btn_apply"));
    const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front().default_answer, desktop::Answer::No);
    EXPECT_EQ(read_bytes(shows / "a.json"), kShowA);
}

TEST_F(TargetTest, AnsweringNoChangesNothing) {
    prepare();
    tick_files({0, 1, 2});
    const QStringList before = log_lines();
    dialogs.yes_no_answers.push_back(false);
    click(w<QPushButton>("btn_apply"));
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("ask_yes_no")).size(), 1);
    EXPECT_EQ(read_bytes(shows / "a.json"), kShowA);
    EXPECT_EQ(read_bytes(shows / "b.json"), kShowB);
    EXPECT_EQ(read_bytes(shows / "c.json"), kShowC);
    EXPECT_EQ(files_starting_with(shows, "a.json.bak.").size(), 1u);  // the old one only
    EXPECT_EQ(log_lines(), before);
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("information")).isEmpty());
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("progress")).isEmpty());
}

// The question before a run names the source show, the cue and the folder and says whether
// backups are made; without them it warns that the run can't be undone and looks like a warning.
// No stays its default either way.
TEST_F(TargetTest, TheQuestionSaysWhatWillHappenAndWarnsWithoutBackups) {
    prepare(4, 1);
    select_cue(1);
    tick_files({2});
    dialogs.yes_no_answers = {false, false};
    click(w<QPushButton>("btn_apply"));
    click_indicator(w<QCheckBox>("chk_backup"));
    click(w<QPushButton>("btn_apply"));
    const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
    ASSERT_EQ(questions.size(), 2);
    const QString groups =
        t("confirm_text",
          {{"n", 1}, {"sg", 4}, {"tg", 1}, {"sk", "quaternaryParams"}, {"tk", "params"}});
    EXPECT_EQ(questions[0].text, groups + "\n\n" + what_else("002  Empty", true));
    EXPECT_EQ(questions[0].style, desktop::QuestionStyle::Question);
    EXPECT_EQ(questions[1].text, groups + "\n\n" + what_else("002  Empty", false));
    EXPECT_EQ(questions[1].style, desktop::QuestionStyle::Warning);
    for (const auto& asked : questions) {
        EXPECT_EQ(asked.title, t("confirm_title"));
        EXPECT_EQ(asked.default_answer, desktop::Answer::No);
    }
    // In English, the warning as it reads.
    EXPECT_TRUE(questions[1].text.endsWith(
        QStringLiteral("\nNo backups will be made: this run can\u2019t be undone.")));
    EXPECT_EQ(read_bytes(shows / "c.json"), kShowC);
}

// The backup box reaches the run: ticked (at start), each file written is first copied to a
// backup with the run's stamp; cleared, none is.
TEST_F(TargetTest, TheBackupBoxDecidesWhetherBackupsAreMade) {
    prepare();
    ASSERT_TRUE(w<QCheckBox>("chk_backup")->isChecked());
    tick_files({2});
    apply_yes();
    EXPECT_EQ(read_bytes(shows / (std::string("c.json.bak.") + kStamp)), kShowC);
    click(w<QPushButton>("btn_all_off"));

    click_indicator(w<QCheckBox>("chk_backup"));
    ASSERT_FALSE(w<QCheckBox>("chk_backup")->isChecked());
    tick_files({1});
    apply_yes();
    EXPECT_TRUE(files_starting_with(shows, "b.json.bak.").empty());
    // Nothing to undo from: no command is named, and the box says the run can't be undone.
    EXPECT_EQ(dialogs.last_box().text, done_text(1, 0, 1) + "\n\n" + t("undo_impossible_line"));
    EXPECT_EQ(last_log_line(), modified("b.json", 1, "root.data.cues"));
}

// The loaded source show's row in the target list says so, in the window's language; its tick
// is the user's as any other row's, and the mark follows the source.
TEST_F(TargetTest, TheSourceShowsRowIsMarked) {
    const fs::path both = work / "both";
    fs::create_directories(both);
    write_bytes(both / "source.json", kSourceShow);
    write_bytes(both / "tour.json", kShowC);
    start();
    choose_folder(both);
    EXPECT_EQ(file_rows(), (QStringList{"source.json", "tour.json"}));
    tick_files({0});
    load_source(both / "source.json");
    EXPECT_EQ(file_rows(),
              (QStringList{t("target_is_source", {{"file", "source.json"}}), "tour.json"}));
    EXPECT_EQ(ticked_files(), QList<int>{0});
    const std::pair<const char*, const char*> marked[] = {
        {"fr", "source.json (source)"},
        {"es", "source.json (origen)"},
        {"de", "source.json (Quelle)"},
        {"en", "source.json (source)"},
    };
    for (const auto& [code, row] : marked) {
        pick_language(QString::fromLatin1(code));
        EXPECT_EQ(file_rows(), (QStringList{QString::fromUtf8(row), "tour.json"})) << code;
    }
    EXPECT_EQ(ticked_files(), QList<int>{0});
    // Another source elsewhere: no row is the source.
    load_source(work / "source.json");
    EXPECT_EQ(file_rows(), (QStringList{"source.json", "tour.json"}));
    // A folder chosen after the source was loaded.
    load_source(both / "tour.json");
    choose_folder(shows);
    choose_folder(both);
    EXPECT_EQ(file_rows(), (QStringList{"source.json", "tour.json (source)"}));
}

// The outcome of every file reaches the log in list order, a failure among them the summary box,
// which is then a warning. (Which files fail and why is the engine's: see its tests.)
TEST_F(TargetTest, EachFilesOutcomeReachesTheLogAndAFailureTheWarning) {
    const fs::path mixed = mixed_folder();
    start();
    load_source(work / "source.json");
    choose_folder(mixed);
    choose_target_group(1);
    click(w<QPushButton>("btn_all_on"));
    const QStringList before = log_lines();
    apply_yes();

    EXPECT_EQ(
        run_log(before),
        (QStringList{modified("1_good.json", 1, "show.patternCue"),
                     t("log_error_file",
                       {{"file", "2_invalid.json"},
                        {"err", failure(showdoc::read_json(mixed / "2_invalid.json").failure())}}),
                     t("log_skip_no_cues", {{"file", "3_nocues.json"}}),
                     modified("4_good.json", 2, "show.patternCue"), undo(mixed)}));
    EXPECT_EQ(read_bytes(mixed / "2_invalid.json"), "{\"show\": ");
    EXPECT_EQ(read_bytes(mixed / "4_good.json"), platform_text(kShowAAfter));
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("warning"));
    EXPECT_EQ(box.title, t("done_failed_title"));
    // The file without a cue list is the one skipped; the invalid one failed.
    EXPECT_EQ(box.text, done_text(2, 1, 3) + failed_line(1) + "\n\n" + undo(mixed));
}

// A file the run can't write is told in the window's language from start to end, the reason
// included.
TEST_F(TargetTest, AFailedWriteInAGermanWindowReadsGerman) {
    const fs::path locked = work / "locked";
    fs::create_directories(locked);
    write_bytes(locked / "a.json", kShowC);
    fs::permissions(locked / "a.json",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    set_config("language=de\n");
    start();
    load_source(work / "source.json");
    choose_folder(locked);
    choose_target_group(1);
    click(w<QPushButton>("btn_all_on"));
    const QStringList before = log_lines();
    apply_yes();

    const QStringList lines = run_log(before);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QString::fromStdString(
                                 "Fehler bei a.json: „" + showdoc::path_to_utf8(locked / "a.json") +
                                 "“ kann nicht geschrieben werden: die Datei ist "
                                 "schreibgeschützt"));
    EXPECT_EQ(read_bytes(locked / "a.json"), kShowC);
}

// The check asks nothing and writes nothing; it logs what a run would do to each file and sums it
// up, in a warning when a file can't be read or written.
TEST_F(TargetTest, CheckLogsWhatARunWouldDoAndChangesNothing) {
    const fs::path mixed = work / "check";
    fs::create_directories(mixed);
    write_bytes(mixed / "1_good.json", kShowA);
    write_bytes(mixed / "2_invalid.json", "{\"show\": ");
    write_bytes(mixed / "3_nocues.json", R"({"show": {"name": "no cues"}})");
    write_bytes(mixed / "4_readonly.json", kShowC);
    fs::permissions(mixed / "4_readonly.json",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    start();
    load_source(work / "source.json");
    choose_folder(mixed);
    choose_target_group(1);
    click(w<QPushButton>("btn_all_on"));
    const auto files_before = files_starting_with(mixed, "");
    const QStringList before = log_lines();

    click(w<QPushButton>("btn_check"));

    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("ask_yes_no")).isEmpty());
    const auto progress = dialogs.calls_of(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.front().title, t("check_progress_title"));
    EXPECT_EQ(
        run_log(before),
        (QStringList{
            t("log_check_would_change",
              {{"file", "1_good.json"}, {"cues", 2}, {"cuepath", "show.patternCue"}}),
            t("log_check_unreadable",
              {{"file", "2_invalid.json"},
               {"err", failure(showdoc::read_json(mixed / "2_invalid.json").failure())}}),
            t("log_check_no_cues", {{"file", "3_nocues.json"}}),
            t("log_check_write_blocked",
              {{"file", "4_readonly.json"},
               {"err", failure(showdoc::check_replace(mixed / "4_readonly.json").failure())}})}));
    EXPECT_EQ(files_starting_with(mixed, ""), files_before);
    EXPECT_EQ(read_bytes(mixed / "1_good.json"), kShowA);
    EXPECT_EQ(read_bytes(mixed / "4_readonly.json"), kShowC);
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("warning"));
    EXPECT_EQ(box.title, t("check_done_title"));
    EXPECT_EQ(box.text,
              t("check_done_text", {{"change", 1}, {"nocues", 1}, {"unreadable", 1}, {"cues", 2}}) +
                  "\n" + t("check_blocked_line", {{"n", 1}}));
}

// After a Check and after a run each ticked file's row shows its result, with the file's log line
// as its tooltip and accessible description; rows not ticked show none. A new run replaces them.
TEST_F(TargetTest, EachRowShowsItsResultAfterACheckAndARun) {
    const fs::path mixed = mixed_folder();
    write_bytes(mixed / "5_left.json", kShowA);
    start();
    load_source(work / "source.json");
    choose_folder(mixed);
    choose_target_group(1);
    tick_files({0, 1, 2, 3});
    const std::string invalid = showdoc::read_json(mixed / "2_invalid.json").error();
    const auto row = [&](const char* file, const char* result, const QString& reason) {
        return ShownRow{QString::fromLatin1(file) + QStringLiteral(" \u2014 ") + t(result), true,
                        reason};
    };
    const ShownRow left{QStringLiteral("5_left.json"), false, {}};

    click(w<QPushButton>("btn_check"));
    expect_rows({row("1_good.json", "result_would_change",
                     t("log_check_would_change",
                       {{"file", "1_good.json"}, {"cues", 1}, {"cuepath", "show.patternCue"}})),
                 row("2_invalid.json", "result_failed",
                     t("log_check_unreadable", {{"file", "2_invalid.json"}, {"err", invalid}})),
                 row("3_nocues.json", "result_no_cues",
                     t("log_check_no_cues", {{"file", "3_nocues.json"}})),
                 row("4_good.json", "result_would_change",
                     t("log_check_would_change",
                       {{"file", "4_good.json"}, {"cues", 2}, {"cuepath", "show.patternCue"}})),
                 left});
    // The summary box keeps its counts.
    EXPECT_EQ(dialogs.last_box().title, t("check_done_title"));

    apply_yes();
    expect_rows(
        {row("1_good.json", "result_written", modified("1_good.json", 1, "show.patternCue")),
         row("2_invalid.json", "result_failed",
             t("log_error_file", {{"file", "2_invalid.json"}, {"err", invalid}})),
         row("3_nocues.json", "result_no_cues", t("log_skip_no_cues", {{"file", "3_nocues.json"}})),
         row("4_good.json", "result_written", modified("4_good.json", 2, "show.patternCue")),
         left});
    EXPECT_EQ(dialogs.last_box().text, done_text(2, 1, 3) + failed_line(1) + "\n\n" + undo(mixed));

    // An assistive tool reads the result with the name, and the reason as the description.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(file_list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              QStringLiteral("1_good.json \u2014 ") + t("result_written"));
    EXPECT_EQ(list->child(0)->text(QAccessible::Description),
              modified("1_good.json", 1, "show.patternCue"));

    // A run of fewer files shows only theirs; the results follow the language.
    click(w<QPushButton>("btn_all_off"));
    tick_files({2});
    click(w<QPushButton>("btn_check"));
    pick_language(QStringLiteral("de"));
    expect_rows({{QStringLiteral("1_good.json"), false, {}},
                 {QStringLiteral("2_invalid.json"), false, {}},
                 row("3_nocues.json", "result_no_cues",
                     t("log_check_no_cues", {{"file", "3_nocues.json"}})),
                 {QStringLiteral("4_good.json"), false, {}},
                 left});
}

// What a Check or a run found no longer holds, and its results go, once the folder, the source
// show, its cue, or one of the groups changes, and when the run is undone.
TEST_F(TargetTest, TheResultsClearWhenTheFolderTheSourceOrAGroupChanges) {
    prepare(4, 1);
    tick_files({0, 2});
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"target group", [&] { choose_target_group(2); }},
        {"source group", [&] { choose_source_group(1); }},
        {"cue", [&] { select_cue(1); }},
        {"source show", [&] { load_source(work / "source.json"); }},
        {"folder", [&] { choose_folder(shows); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        choose_source_group(4);
        select_cue(0);
        tick_files(ticked_files().isEmpty() ? QList<int>{0, 2} : QList<int>{});
        ASSERT_EQ(ticked_files(), (QList<int>{0, 2}));
        click(w<QPushButton>("btn_check"));
        ASSERT_FALSE(no_results());
        // Ticking leaves them.
        tick(*file_list(), 1);
        tick(*file_list(), 1);
        ASSERT_FALSE(no_results());
        change();
        EXPECT_TRUE(no_results());
    }
    // The undo of a run puts the files back: what the run wrote is no longer there.
    choose_source_group(4);
    choose_target_group(1);
    tick_files({0});
    dialogs.action_answers = {true};
    dialogs.yes_no_answers = {true, true};
    click(w<QPushButton>("btn_apply"));
    EXPECT_EQ(read_bytes(shows / "a.json"), kShowA);
    EXPECT_TRUE(no_results());
}

TEST_F(TargetTest, TheSourceTickedAsATargetIsRewrittenFromDiskWhileTheLoadedSourceStays) {
    const fs::path both = work / "both";
    fs::create_directories(both);
    write_bytes(both / "source.json", kSourceShow);
    start();
    load_source(both / "source.json");
    choose_folder(both);
    choose_target_group(1);
    // The file on disk changes after the load; the run reads it fresh.
    write_bytes(both / "source.json",
                R"({"show": {"patternCue": [{"name": "New", "params": {"dimmer": 99}}]}})");
    tick_files({0});
    const QString line = w<QLabel>("lbl_source")->text();
    apply_yes();
    EXPECT_EQ(read_bytes(both / "source.json"), platform_text(R"({
  "show": {
    "patternCue": [
      {
        "name": "New",
        "params": {
          "color": "red",
          "level": 1.5
        }
      }
    ]
  }
}
)"));
    EXPECT_EQ(cue_lines().size(), 4);
    EXPECT_EQ(w<QLabel>("lbl_source")->text(), line);
    choose_source_group(1);
    EXPECT_TRUE(preview().endsWith(QStringLiteral("{\n  \"dimmer\": 10\n}")))
        << preview().toStdString();
}

TEST_F(TargetTest, StopAfterTheFirstFileEndsTheRunAndCountsTheFilesNotReached) {
    prepare(4, 1);
    tick_files({0, 1, 2});
    app->set_run_workers(1);
    dialogs.stop_at_done = 1;
    const QStringList before = log_lines();
    apply_yes();
    EXPECT_EQ(read_bytes(shows / "a.json"), platform_text(kShowAAfter));
    EXPECT_EQ(read_bytes(shows / "b.json"), kShowB);
    EXPECT_EQ(read_bytes(shows / "c.json"), kShowC);
    EXPECT_TRUE(files_starting_with(shows, "b.json.bak.").empty());
    EXPECT_EQ(run_log(before),
              (QStringList{modified("a.json", 2, "show.patternCue"),
                           t("log_run_stopped", {{"done", 1}, {"total", 3}}), undo(shows)}));
    EXPECT_EQ(dialogs.last_box().kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.last_box().text,
              done_text(1, 0, 2) + not_reached_line(2) + "\n\n" + undo(shows));
    EXPECT_EQ(dialogs.progress_updates, (QStringList{"0/3 a.json", "1/3 b.json"}));
    EXPECT_FALSE(app->run_in_progress());
}

// Closing the window during a run asks first (No by default). Yes stops the run after the files in
// progress and closes the window without a summary; no lets the run go on.
TEST_F(TargetTest, ClosingTheWindowDuringARunAsksStopsAndCloses) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "yes" : "no");
        write_bytes(shows / "a.json", kShowA);
        write_bytes(shows / "b.json", kShowB);
        prepare(4, 1);
        tick_files({0, 1, 2});
        app->set_run_workers(1);
        click_indicator(w<QCheckBox>("chk_backup"));
        dialogs.calls.clear();
        dialogs.on_progress_update = [&](int done) {
            if (done == 1) {
                dialogs.yes_no_answers.push_back(close);
                app->close();
            }
        };
        const QStringList before = log_lines();
        apply_yes();
        dialogs.on_progress_update = nullptr;

        const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
        ASSERT_EQ(questions.size(), 2);
        EXPECT_EQ(questions[1].title, t("close_running_title"));
        EXPECT_EQ(questions[1].text, t("close_running_text"));
        EXPECT_EQ(questions[1].default_answer, desktop::Answer::No);
        EXPECT_EQ(read_bytes(shows / "a.json"), platform_text(kShowAAfter));
        EXPECT_EQ(read_bytes(shows / "b.json"), close ? kShowB : platform_text(kShowBAfter));
        EXPECT_EQ(app->isVisible(), !close);
        if (close) {
            EXPECT_EQ(run_log(before),
                      (QStringList{modified("a.json", 2, "show.patternCue"),
                                   t("log_run_stopped", {{"done", 1}, {"total", 3}})}));
            EXPECT_TRUE(dialogs.calls_of(QStringLiteral("information")).isEmpty());
        } else {
            EXPECT_EQ(run_log(before).size(), 3);
            EXPECT_EQ(dialogs.last_box().text,
                      done_text(3, 0, 4) + "\n\n" + t("undo_impossible_line"));
        }
        app.reset();
    }
}

TEST_F(TargetTest, NonAsciiFolderAndFileNamesWork) {
    const fs::path stage = work / showdoc::path_from_utf8("Bühne 2026");
    fs::create_directories(stage);
    write_bytes(stage / showdoc::path_from_utf8("Überraschung.json"), kShowA);
    start();
    load_source(work / "source.json");
    choose_folder(stage);
    EXPECT_EQ(file_rows(), QStringList{QStringLiteral("Überraschung.json")});
    choose_target_group(1);
    tick_files({0});
    apply_yes();
    EXPECT_EQ(read_bytes(stage / showdoc::path_from_utf8("Überraschung.json")),
              platform_text(kShowAAfter));
    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], modified("Überraschung.json", 2, "show.patternCue"));
    EXPECT_EQ(lines.back(), undo(stage));
#ifndef _WIN32
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("/Bühne 2026'")))
        << lines.back().toStdString();
#endif
}

}  // namespace
}  // namespace bctest

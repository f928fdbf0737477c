// The undo of a run from its summary box and the backups dialog: which runs offer the undo, the
// questions with No as their default, and the restore reaching the files, the log and the box.
// Which backup each file gets and which files are left alone is the restore's, tested at
// showdoc's restore and the engine's undo.
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

#include "app_fixture.h"
#include "showdoc/backups.h"

namespace bctest {
namespace {

constexpr const char* kShow = R"({"show": {"patternCue": [{"name": "A", "params": {"old": 1}}]}})";
constexpr const char* kNoCues = R"({"show": {"name": "no cues"}})";

class UndoTest : public AppTest {
  protected:
    UndoTest() : shows(work / "shows") {
        write_bytes(work / "source.json", kSourceShow);
        fs::create_directories(shows);
        for (const char* name : {"a.json", "b.json", "c.json"})
            write_bytes(shows / name, kShow);
        write_bytes(shows / "nocues.json", kNoCues);
    }

    // The source loaded, the folder chosen (a, b, c, nocues), group 4 into group 1.
    void prepare() {
        start();
        load_source(work / "source.json");
        choose_folder(shows);
        choose_target_group(1);
    }

    // Runs over the ticked rows after yes to the confirmation; the summary box is answered with
    // OK, or with its undo and then undo_answer to the undo's question.
    void run_rows(const QList<int>& rows, std::optional<bool> undo_answer = std::nullopt) {
        click(w<QPushButton>("btn_all_off"));
        tick_files(rows);
        dialogs.yes_no_answers.push_back(true);
        if (undo_answer)
            dialogs.yes_no_answers.push_back(*undo_answer);
        dialogs.action_answers.push_back(undo_answer.has_value());
        click(w<QPushButton>("btn_apply"));
    }

    // The summary boxes of runs and restores: an information or a warning.
    QList<desktop::FakeDialogs::Call> summaries() const {
        QList<desktop::FakeDialogs::Call> boxes;
        for (const auto& call : dialogs.calls) {
            if (call.kind == "information" || call.kind == "warning")
                boxes << call;
        }
        return boxes;
    }

    std::string bytes(const char* name) const { return read_bytes(shows / name); }
    std::vector<fs::path> backups() const { return files_starting_with(shows, ""); }

    // The stamp of the window's clock, and of the restore that follows a run in the same second.
    static constexpr const char* kStamp = "20260314-150926";
    fs::path shows;
};

// ----------------------------------------------------------------------------------------------
// The summary box of a run

// Only a run (not a check) that backed up the files it changed offers the undo; one that changed
// files without backups says that it can't be undone.
TEST_F(UndoTest, TheUndoIsOfferedOnlyAfterARunThatBackedUpWhatItChanged) {
    struct Case {
        const char* name;
        bool backups;
        bool check;
        QList<int> rows;
        bool offered;
        bool impossible_line;
    };
    const Case cases[] = {
        {"a run with backups", true, false, {0, 1}, true, false},
        {"a check", true, true, {0, 1}, false, false},
        {"a run without backups", false, false, {0, 1}, false, true},
        {"a run that changed no file", true, false, {3}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        if (!c.backups)
            click_mark(w<QCheckBox>("chk_backup"));
        tick_files(c.rows);
        dialogs.calls.clear();
        if (c.check) {
            click(w<QPushButton>("btn_check"));
        } else {
            apply_yes();
        }
        ASSERT_EQ(summaries().size(), 1);
        const auto box = summaries().front();
        ASSERT_EQ(box.action.has_value(), c.offered);
        if (c.offered) {
            EXPECT_EQ(box.action->text, t("undo_run_button"));
            EXPECT_EQ(box.action->name, "undo_run_button");
        }
        EXPECT_EQ(box.text.endsWith("\n\n" + t("undo_impossible_line")), c.impossible_line);
        app.reset();
    }
}

TEST_F(UndoTest, TheUndosQuestionHasNoAsItsDefaultAndNoChangesNothing) {
    prepare();
    run_rows({0, 1}, false);
    const std::string a_after = bytes("a.json");
    const auto questions = dialogs.calls_of("ask_yes_no");
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].title, t("undo_run_title"));
    EXPECT_EQ(questions[1].text, t("undo_run_question", {{"n", 2}}));
    EXPECT_EQ(questions[1].default_answer, desktop::Answer::No);
    EXPECT_NE(a_after, kShow);
    // Four shows, the run's two backups and the note that a run made them.
    EXPECT_EQ(backups().size(), 7u);
    EXPECT_EQ(dialogs.calls_of("progress").size(), 1);
    EXPECT_EQ(summaries().size(), 1);
}

// Yes puts back the files of this run from its backups and leaves an earlier run's show as that
// run left it (both runs in the same second); each file gets its line in the log, and the summary
// box counts them and names the run that undoes the undo.
TEST_F(UndoTest, YesPutsBackTheRunsFilesAndReportsEachOne) {
    prepare();
    run_rows({2});
    const std::string c_after = bytes("c.json");
    ASSERT_NE(c_after, kShow);
    const QStringList before = log_lines();
    run_rows({0, 1}, true);

    EXPECT_EQ(bytes("a.json"), kShow);
    EXPECT_EQ(bytes("b.json"), kShow);
    EXPECT_EQ(bytes("c.json"), c_after);
    // The runs' stamps and the undo's own, each later than the one before in the same second.
    const std::string first = kStamp;
    const std::string second = first + ".2";
    const std::string undo = first + ".3";
    const auto kept = [](const char* file, const std::string& stamp) {
        return std::string(file) + ".bak." + stamp;
    };
    const QStringList lines = log_lines().mid(before.size());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{t("log_restored", {{"file", "a.json"},
                                              {"backup", kept("a.json", second)},
                                              {"kept", kept("a.json", undo)}}),
                           t("log_restored", {{"file", "b.json"},
                                              {"backup", kept("b.json", second)},
                                              {"kept", kept("b.json", undo)}})}));
    const auto progress = dialogs.calls_of("progress");
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.back().title, t("restore_progress_title"));
    EXPECT_EQ(progress.back().text, t("progress_stop"));
    const auto box = summaries().back();
    EXPECT_EQ(box.kind, "information");
    EXPECT_FALSE(box.action.has_value());
    EXPECT_EQ(box.title, t("done_title"));
    EXPECT_EQ(box.text, t("restore_done_text", {{"restored", 2}, {"left", 0}, {"failed", 0}}) +
                            "\n\n" + t("restore_undo_line", {{"stamp", undo}}));
}

// A file the undo can't put back makes the summary a warning, as a run's failure does; the other
// files are put back all the same, and the failed one keeps what it held.
TEST_F(UndoTest, AFileTheUndoCantPutBackMakesTheSummaryAWarning) {
    prepare();
    app->set_run_workers(1);
    dialogs.on_progress_update = [&](int done) {
        // Once the run has written both files, another program puts a folder where a.json was.
        if (dialogs.calls_of("progress").size() == 1 && done == 2) {
            fs::remove(shows / "a.json");
            fs::create_directories(shows / "a.json");
        }
    };
    run_rows({0, 1}, true);
    dialogs.on_progress_update = nullptr;

    EXPECT_TRUE(fs::is_directory(shows / "a.json"));
    EXPECT_EQ(bytes("b.json"), kShow);
    const auto box = summaries().back();
    EXPECT_EQ(box.kind, "warning");
    EXPECT_FALSE(box.action.has_value());
    EXPECT_EQ(box.title, t("done_failed_title"));
    EXPECT_EQ(box.text, t("restore_done_text", {{"restored", 1}, {"left", 0}, {"failed", 1}}) +
                            "\n\n" +
                            t("restore_undo_line", {{"stamp", std::string(kStamp) + ".2"}}));
    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(
        t("log_restore_error", {{"file", "a.json"}, {"err", ""}})))
        << lines[lines.size() - 2].toStdString();
}

// Closing the window while the undo puts files back asks as during a run (No by default); yes
// stops after the file in progress and closes the window without a summary.
TEST_F(UndoTest, ClosingTheWindowDuringTheUndoAsksStopsAndCloses) {
    prepare();
    app->set_run_workers(1);
    dialogs.on_progress_update = [&](int done) {
        // The undo's progress, the second one.
        if (dialogs.calls_of("progress").size() == 2 && done == 1) {
            dialogs.yes_no_answers.push_back(true);
            app->close();
        }
    };
    run_rows({0, 1, 2}, true);
    dialogs.on_progress_update = nullptr;

    const auto questions = dialogs.calls_of("ask_yes_no");
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[2].title, t("close_running_title"));
    EXPECT_EQ(questions[2].default_answer, desktop::Answer::No);
    EXPECT_FALSE(app->isVisible());
    EXPECT_EQ(bytes("a.json"), kShow);
    EXPECT_NE(bytes("b.json"), kShow);
    EXPECT_NE(bytes("c.json"), kShow);
    EXPECT_EQ(summaries().size(), 1);  // the run's
    EXPECT_EQ(last_log_line(), t("log_restore_stopped", {{"done", 1}, {"total", 3}}));
}

// ----------------------------------------------------------------------------------------------
// The backups dialog

class BackupsDialogTest : public UndoTest {
  protected:
    // Backups of two earlier runs, one of 1 January (a and b), one of 2 January (a).
    void SetUp() override {
        UndoTest::SetUp();
        write_bytes(shows / "a.json.bak.20260101-090000", "a on 1 January");
        write_bytes(shows / "b.json.bak.20260101-090000", "b on 1 January");
        write_bytes(shows / "a.json.bak.20260102-090000", "a on 2 January");
    }

    // The row of a run as the dialog should show it: what it was (run_kind_...), when, its files
    // and their size.
    QString row(const char* stamp, const char* kind, int files, std::uintmax_t bytes) const {
        return t("backups_row", {{"kind", desktop::utf8(t(kind))},
                                 {"when", desktop::utf8(when(stamp))},
                                 {"n", files},
                                 {"size", desktop::utf8(size(bytes))},
                                 {"stamp", stamp}});
    }
    // In the window's language too.
    QString size(std::uintmax_t bytes) const {
        const std::string code = blockcaster::read_config_lang(places());
        return desktop::window_locale(code).formattedDataSize(static_cast<qint64>(bytes), 1,
                                                              QLocale::DataSizeTraditionalFormat);
    }
    // The runs the fixture leaves, made before runs noted their kind.
    QString second_january() const { return row("20260102-090000", "run_kind_unknown", 1, 14); }
    QString first_january() const { return row("20260101-090000", "run_kind_unknown", 2, 28); }
    // In the window's language, whatever the system's.
    QString when(const char* stamp) const {
        const std::string code = blockcaster::read_config_lang(places());
        return desktop::date_time_text(*showdoc::time_of_stamp(stamp),
                                       desktop::window_locale(code));
    }

    static QListWidget* list_of(QDialog& dialog) {
        return dialog.findChild<QListWidget*>(QStringLiteral("lst_backups"));
    }
    static QStringList rows_of(QDialog& dialog) {
        QStringList rows;
        QListWidget* list = list_of(dialog);
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    static void choose_row(QDialog& dialog, int row) {
        QListWidget* list = list_of(dialog);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(),
                          list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
    }
    static QPushButton* button(QDialog& dialog, const char* name) {
        auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(BackupsDialogTest, TheButtonNeedsAFolder) {
    start();
    auto* backups = w<QPushButton>("backups_button");
    EXPECT_FALSE(backups->isEnabled());
    EXPECT_EQ(backups->text(), t("backups_button"));
    choose_folder(shows);
    EXPECT_TRUE(backups->isEnabled());
    pick_language("de");
    EXPECT_EQ(backups->text(), t("backups_button"));
}

// The dialog lists the folder's runs newest first, one row each, read by assistive tools by its
// text; Restore asks (No by default, and No changes nothing), and yes restores the chosen run and
// lists the runs again, the restore's own the newest.
TEST_F(BackupsDialogTest, ListsTheRunsNewestFirstAndRestoresTheChosenOne) {
    prepare();
    int opened = 0;
    dialogs.on_dialog = [&](QDialog& dialog) {
        ++opened;
        EXPECT_EQ(dialog.windowTitle(), t("backups_title"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_backups_folder"))->text(),
                  t("backups_folder_line", {{"path", showdoc::path_to_utf8(shows)}}));
        EXPECT_EQ(rows_of(dialog), (QStringList{second_january(), first_january()}));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_of(dialog));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->childCount(), 2);
        EXPECT_EQ(list->child(1)->text(QAccessible::Name), first_january());
        EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("lbl_no_backups"))->isVisible());

        choose_row(dialog, 1);
        dialogs.yes_no_answers.push_back(false);
        click(button(dialog, "restore_run_button"));
        const auto asked = dialogs.calls_of("ask_yes_no");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, t("restore_run_title"));
        EXPECT_EQ(asked[0].text, t("restore_run_question",
                                   {{"n", 2}, {"when", desktop::utf8(when("20260101-090000"))}}));
        EXPECT_EQ(asked[0].default_answer, desktop::Answer::No);
        EXPECT_EQ(bytes("a.json"), kShow);
        EXPECT_TRUE(dialogs.calls_of("progress").isEmpty());

        // Enter on the chosen row asks the same question.
        dialogs.yes_no_answers.push_back(true);
        list_of(dialog)->setFocus();
        QTest::keyClick(list_of(dialog), Qt::Key_Return);
        ASSERT_EQ(dialogs.calls_of("ask_yes_no").size(), 2);
        EXPECT_EQ(bytes("a.json"), "a on 1 January");
        EXPECT_EQ(bytes("b.json"), "b on 1 January");
        EXPECT_EQ(bytes("c.json"), kShow);
        // The restore's own backups hold the shows as they were.
        const QString restore =
            row(kStamp, "run_kind_restore", 2, 2 * std::string_view(kShow).size());
        EXPECT_EQ(rows_of(dialog), (QStringList{restore, second_january(), first_january()}));
        EXPECT_TRUE(dialog.isVisible());
        click(button(dialog, "close_button"));
    };
    click(w<QPushButton>("backups_button"));
    EXPECT_EQ(opened, 1);
    const auto box = summaries().back();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.text, t("restore_done_text", {{"restored", 2}, {"left", 0}, {"failed", 0}}) +
                            "\n\n" + t("restore_undo_line", {{"stamp", kStamp}}));
    EXPECT_EQ(last_log_line(), t("log_restored", {{"file", "b.json"},
                                                  {"backup", "b.json.bak.20260101-090000"},
                                                  {"kept", std::string("b.json.bak.") + kStamp}}));
}

// A run another program of ours is still making (its stamp held while it backs up) is not
// restored: Restore tells so in a box, asks nothing and puts nothing back.
TEST_F(BackupsDialogTest, ARunStillBeingMadeIsNotRestored) {
    prepare();
    const showdoc::StampReservation other =
        showdoc::reserve_stamp({shows}, showdoc::BackupStamp{"20260103-090000", 1});
    ASSERT_TRUE(other.reserved());
    write_bytes(shows / "a.json.bak.20260103-090000", "a on 3 January");
    int opened = 0;
    dialogs.on_dialog = [&](QDialog& dialog) {
        ++opened;
        ASSERT_EQ(rows_of(dialog).size(), 3);
        choose_row(dialog, 0);
        click(button(dialog, "restore_run_button"));
        EXPECT_TRUE(dialogs.calls_of("ask_yes_no").isEmpty());
        EXPECT_TRUE(dialogs.calls_of("progress").isEmpty());
        ASSERT_EQ(summaries().size(), 1);
        EXPECT_EQ(summaries().back().kind, "information");
        EXPECT_EQ(summaries().back().title, t("restore_run_title"));
        EXPECT_EQ(summaries().back().text,
                  t("restore_run_in_progress", {{"when", desktop::utf8(when("20260103-090000"))}}));
        EXPECT_EQ(bytes("a.json"), kShow);
        EXPECT_EQ(rows_of(dialog).size(), 3);
        click(button(dialog, "close_button"));
    };
    click(w<QPushButton>("backups_button"));
    EXPECT_EQ(opened, 1);
}

// Closing the window while the dialog's restore puts files back asks as during a run (No by
// default); yes stops after the file in progress, and the dialog and the window close without a
// summary.
TEST_F(BackupsDialogTest, ClosingTheWindowDuringARestoreAsksStopsAndClosesBoth) {
    prepare();
    app->set_run_workers(1);
    dialogs.on_progress_update = [&](int done) {
        if (done == 1) {
            dialogs.yes_no_answers.push_back(true);
            app->close();
        }
    };
    bool visible_after_restore = true;
    dialogs.on_dialog = [&](QDialog& dialog) {
        choose_row(dialog, 1);  // the run of 1 January: a and b
        dialogs.yes_no_answers.push_back(true);
        click(button(dialog, "restore_run_button"));
        visible_after_restore = dialog.isVisible();
    };
    click(w<QPushButton>("backups_button"));
    dialogs.on_progress_update = nullptr;

    const auto questions = dialogs.calls_of("ask_yes_no");
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].title, t("close_running_title"));
    EXPECT_EQ(questions[1].text, t("close_running_text"));
    EXPECT_EQ(questions[1].default_answer, desktop::Answer::No);
    EXPECT_FALSE(visible_after_restore);
    EXPECT_FALSE(app->isVisible());
    EXPECT_EQ(bytes("a.json"), "a on 1 January");
    EXPECT_EQ(bytes("b.json"), kShow);
    EXPECT_TRUE(summaries().isEmpty());
    EXPECT_EQ(last_log_line(), t("log_restore_stopped", {{"done", 1}, {"total", 2}}));
}

// Backups planted beside a run's are no part of it: one of a file that is no show of the folder
// is not listed, and one of a show that is missing is counted apart; restoring the run neither
// creates that show nor overwrites the other file.
TEST_F(BackupsDialogTest, ARunIsTheBackupsOfTheFoldersShowsAlone) {
    write_bytes(shows / "notes.txt", "my notes");
    write_bytes(shows / "notes.txt.bak.20260101-090000", "planted");
    write_bytes(shows / "evil.json.bak.20260101-090000", "planted");
    prepare();
    dialogs.on_dialog = [&](QDialog& dialog) {
        // The run's size is that of its shows' backups, the missing show's included.
        const QString with_missing =
            t("backups_row_missing", {{"kind", desktop::utf8(t("run_kind_unknown"))},
                                      {"when", desktop::utf8(when("20260101-090000"))},
                                      {"n", 2},
                                      {"missing", 1},
                                      {"size", desktop::utf8(size(28 + 7))},
                                      {"stamp", "20260101-090000"}});
        EXPECT_EQ(rows_of(dialog), (QStringList{second_january(), with_missing}));
        choose_row(dialog, 1);
        dialogs.yes_no_answers.push_back(true);
        click(button(dialog, "restore_run_button"));
        const auto asked = dialogs.calls_of("ask_yes_no");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, t("restore_run_question",
                                   {{"n", 2}, {"when", desktop::utf8(when("20260101-090000"))}}));
        click(button(dialog, "close_button"));
    };
    click(w<QPushButton>("backups_button"));
    EXPECT_EQ(bytes("a.json"), "a on 1 January");
    EXPECT_EQ(bytes("b.json"), "b on 1 January");
    EXPECT_EQ(bytes("notes.txt"), "my notes");
    EXPECT_FALSE(fs::exists(shows / "evil.json"));
    EXPECT_EQ(summaries().back().text,
              t("restore_done_text", {{"restored", 2}, {"left", 0}, {"failed", 0}}) + "\n\n" +
                  t("restore_undo_line", {{"stamp", kStamp}}));
}

// Delete asks, naming each chosen run and what the backups hold together (No by default, and No
// deletes nothing); yes deletes only those runs' backups, logs each run, and lists what is left.
// A run of this window shows as such; Restore takes one run only.
TEST_F(BackupsDialogTest, DeleteAsksNamingTheRunsAndDeletesOnlyTheirBackups) {
    prepare();
    run_rows({0}, false);  // a.json, backed up under the clock's stamp
    const std::string a_after = bytes("a.json");
    const std::vector<fs::path> before = backups();
    dialogs.on_dialog = [&](QDialog& dialog) {
        const QString run = row(kStamp, "run_kind_run", 1, std::string_view(kShow).size());
        ASSERT_EQ(rows_of(dialog), (QStringList{run, second_january(), first_january()}));
        QListWidget* list = list_of(dialog);
        // The run of this window and the one of 1 January.
        choose_row(dialog, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(2)).center());
        ASSERT_EQ(list->selectedItems().size(), 2);
        EXPECT_FALSE(button(dialog, "restore_run_button")->isEnabled());
        EXPECT_TRUE(button(dialog, "delete_runs_button")->isEnabled());
        EXPECT_EQ(button(dialog, "delete_runs_button")->text(), t("delete_runs_button"));

        dialogs.yes_no_answers.push_back(false);
        click(button(dialog, "delete_runs_button"));
        const auto asked = dialogs.calls_of("ask_yes_no");
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.back().title, t("delete_runs_title"));
        EXPECT_EQ(asked.back().text,
                  t("delete_runs_question",
                    {{"runs", desktop::utf8(run + "\n" + first_january())},
                     {"n", 3},
                     {"size", desktop::utf8(size(std::string_view(kShow).size() + 28))}}));
        EXPECT_EQ(asked.back().default_answer, desktop::Answer::No);
        EXPECT_EQ(backups(), before);

        dialogs.yes_no_answers.push_back(true);
        click(button(dialog, "delete_runs_button"));
        EXPECT_EQ(rows_of(dialog), (QStringList{second_january()}));
        click(button(dialog, "close_button"));
    };
    click(w<QPushButton>("backups_button"));
    EXPECT_EQ(dialogs.calls_of("dialog").size(), 1);
    // Only the two runs' backups, and the run's note, are gone; the shows are as they were.
    std::vector<fs::path> expected = before;
    std::erase_if(expected, [&](const fs::path& p) {
        const std::string name = showdoc::path_to_utf8(p.filename());
        return name == std::string("a.json.bak.") + kStamp ||
               name == std::string(".run-kind.") + kStamp || name.ends_with(".bak.20260101-090000");
    });
    EXPECT_EQ(before.size() - expected.size(), 4u);
    EXPECT_EQ(backups(), expected);
    EXPECT_EQ(bytes("a.json"), a_after);
    EXPECT_EQ(bytes("b.json"), kShow);
    EXPECT_TRUE(dialogs.calls_of("error").isEmpty());
    const QStringList lines = log_lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2],
              t("log_backups_deleted",
                {{"run",
                  desktop::utf8(row(kStamp, "run_kind_run", 1, std::string_view(kShow).size()))}}));
    EXPECT_EQ(lines.back(), t("log_backups_deleted", {{"run", desktop::utf8(first_january())}}));
}

// The dialog opens as wide as its rows and its heading on one line, and can be resized.
TEST_F(BackupsDialogTest, OpensAsWideAsItsRowsAndCanBeResized) {
    if (QFontDatabase::families().isEmpty()) {
        GTEST_SKIP() << "no fonts here: the rows' widths can't be judged";
    }
    prepare();
    dialogs.on_dialog = [&](QDialog& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        settle();
        QListWidget* list = list_of(dialog);
        const QFontMetrics metrics = list->fontMetrics();
        for (int i = 0; i < list->count(); ++i) {
            const QRect place = list->visualItemRect(list->item(i));
            EXPECT_GE(list->viewport()->width(),
                      place.left() + metrics.horizontalAdvance(list->item(i)->text()))
                << "row " << i << " is cut";
        }
        auto* heading = dialog.findChild<QLabel*>(QStringLiteral("lbl_backups_folder"));
        EXPECT_EQ(heading->height(), heading->fontMetrics().lineSpacing() +
                                         heading->contentsMargins().top() +
                                         heading->contentsMargins().bottom())
            << "the heading wraps";
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        EXPECT_LT(dialog.minimumSize().width(), dialog.width());
        click(button(dialog, "close_button"));
    };
    click(w<QPushButton>("backups_button"));
}

TEST_F(BackupsDialogTest, AFolderWithoutBackupsShowsTheNotice) {
    const fs::path empty = work / "empty";
    fs::create_directories(empty);
    write_bytes(empty / "a.json", kShow);
    start();
    choose_folder(empty);
    dialogs.on_dialog = [&](QDialog& dialog) {
        auto* notice = dialog.findChild<QLabel*>(QStringLiteral("lbl_no_backups"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), t("no_backups_notice"));
        EXPECT_FALSE(list_of(dialog)->isVisible());
        EXPECT_FALSE(button(dialog, "restore_run_button")->isEnabled());
        EXPECT_FALSE(button(dialog, "delete_runs_button")->isEnabled());
        EXPECT_EQ(button(dialog, "close_button")->text(), t("close_button"));
    };
    click(w<QPushButton>("backups_button"));
    EXPECT_EQ(dialogs.calls_of("dialog").size(), 1);
}

}  // namespace
}  // namespace bctest

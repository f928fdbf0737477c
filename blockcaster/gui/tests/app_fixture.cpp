/*
 * Prepares the program folder that each window test runs on, builds the window over it, and acts
 * on the widgets by their object names. The constructor writes the language files and the
 * settings; a test that wants others changes those files first, because build() and start() read
 * them once, when the window is made. Actions that open a dialog queue its answer and then click.
 * The expected texts from t() and failure() are loaded from disk at each call, so they follow the
 * settings file and not the window.
 */
#include "app_fixture.h"

#include "blockcaster/core/run_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "check_list_actions.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

namespace bctest {

// The ids come in different forms: a "uuid" string in two cues, the number 7 under "cueId" in the
// last, and none in "Empty".
const char* const kSourceShow = R"({
  "show": {
    "name": "Source",
    "patternCue": [
      {"name": "Intro", "uuid": "a1", "params": {"dimmer": 10},
       "quaternaryParams": {"color": "red", "level": 1.5}},
      {"name": "Empty", "params": {}, "quaternaryParams": {}},
      {"uuid": "n3", "params": null},
      {"label": "<b>Finale</b>", "cueId": 7, "secondaryParams": {"x": true}}
    ]
  }
}
)";

// The input must hold bare line feeds. Other characters are copied as they are, so where the
// platform's end is "\r\n", a text that already has "\r\n" would come out as "\r\r\n".
std::string platform_text(std::string_view lf_text) {
    std::string out;
    for (char c : lf_text) {
        if (c == '\n') {
            out += showdoc::platform_line_end();
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<fs::path> files_starting_with(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Searching backwards from position 0 can match only at the start of the name. An empty
        // prefix matches every entry.
        if (showdoc::path_to_utf8(entry.path().filename()).rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    // The iterator's order is unspecified; sorting lets tests address the results by index.
    std::sort(found.begin(), found.end());
    return found;
}

AppTest::AppTest() : WindowTest({2026, 3, 14, 15, 9, 26}) {
    fs::create_directories(program_dir / "lang");
    for (const auto& entry : fs::directory_iterator(fs::path(BLOCKCASTER_LANG_SOURCE_DIR))) {
        // Tests delete and patch these files, so they work on copies. copy_file fails when the
        // target exists, so the lang folder must not hold these names yet.
        fs::copy_file(entry.path(), program_dir / "lang" / entry.path().filename());
    }
    set_config("language=en\n");
}

AppTest::~AppTest() {
    // The window was given dialogs and clock, which belong to the base class, so it has to go
    // while the base still exists.
    app.reset();
}

void AppTest::set_config(std::string_view content) {
    write_bytes(program_dir / "config.cfg", content);
}

void AppTest::remove_language_files() {
    fs::remove_all(program_dir / "lang");
}

void AppTest::patch_language(std::string_view code, const showdoc::Args& changes) {
    const fs::path file = program_dir / "lang" / (std::string(code) + ".json");
    // The texts come from the program's own folder, not from the copy in lang. A second call for
    // the same code therefore starts afresh and drops the changes of the first.
    showdoc::Result<showdoc::Document> table =
        showdoc::read_json(fs::path(BLOCKCASTER_LANG_SOURCE_DIR) / (std::string(code) + ".json"));
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_TRUE(table->root().is_object());
    for (const auto& change : changes) {
        table->root().as_object().set(change.name).set_string(change.text);
    }
    const showdoc::Status written = showdoc::write_json(file, table->root());
    ASSERT_TRUE(written.ok()) << written.error();
}

blockcaster::App& AppTest::build() {
    const std::string code = blockcaster::read_config_lang(places());
    // A second call replaces the window, but the new one is built before the old one is destroyed.
    app = std::make_unique<blockcaster::App>(places(), dialogs, clock,
                                             blockcaster::load_lang(program_dir, code));
    return *app;
}

blockcaster::App& AppTest::start() {
    build();
    app->show();
    // This can't be an ASSERT, which needs a function returning void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    // The test platform's screen is smaller than the window: these tests look at the window at its
    // natural size, as on a large screen. blockcaster_screen_tests open it on smaller ones.
    app->resize(app->sizeHint());
    settle();
    return *app;
}

QString AppTest::t(std::string_view key, const showdoc::Args& args) const {
    const auto lang = blockcaster::load_lang(program_dir, blockcaster::read_config_lang(places()));
    return qs(lang.t(key, args));
}

std::string AppTest::failure(const showdoc::Failure& failure) const {
    const auto lang = blockcaster::load_lang(program_dir, blockcaster::read_config_lang(places()));
    return blockcaster::failure_text(lang, failure);
}

void AppTest::pick_language(const QString& code) {
    pick(w<QComboBox>("cmb_lang"), code);
}

// The answer is queued before the click because the click is what makes the window ask for a file.
void AppTest::load_source(const fs::path& file) {
    dialogs.file_answers.push_back(path_qs(file));
    click(w<QPushButton>("btn_load_source"));
}

void AppTest::choose_folder(const fs::path& folder) {
    dialogs.folder_answers.push_back(path_qs(folder));
    click(w<QPushButton>("btn_folder"));
    // Waits for the list to fill, so that callers can read or tick rows straight away.
    wait_for_rows(*file_list());
}

void AppTest::select_cue(int row) {
    auto* list = w<QListWidget>("lst_cues");
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    QListWidgetItem* item = list->item(row);
    // visualItemRect gives viewport coordinates, so a row scrolled out of sight would put the
    // click outside the visible area. Rows count from 0: row 0 is cue 001.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(),
                      list->visualItemRect(item).center());
}

void AppTest::choose_source_group(int g) {
    // For g = 2 the name is "rb_source_group_2". The temporary byte array lives until the whole
    // expression ends, so the pointer stays valid during the lookup.
    click_indicator(w<QRadioButton>(QStringLiteral("rb_source_group_%1").arg(g).toLatin1().data()));
}

void AppTest::choose_target_group(int g) {
    click_indicator(w<QRadioButton>(QStringLiteral("rb_target_group_%1").arg(g).toLatin1().data()));
}

void AppTest::tick_files(const QList<int>& rows) {
    desktop::CheckList* list = file_list();
    ASSERT_NE(list, nullptr);
    for (int row : rows) {
        // A click toggles the box, so a row that is ticked already would lose its tick. This also
        // stops a list that names the same row twice.
        ASSERT_FALSE(ticked_files().contains(row)) << "row " << row << " is ticked already";
        tick(*list, row);
    }
}

void AppTest::apply_yes() {
    dialogs.yes_no_answers.push_back(true);
    click(w<QPushButton>("btn_apply"));
}

QString AppTest::title() const {
    return app->windowTitle();
}

QStringList AppTest::cue_lines() const {
    QStringList lines;
    auto* list = w<QListWidget>("lst_cues");
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

int AppTest::selected_cue_row() const {
    auto* list = w<QListWidget>("lst_cues");
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

QString AppTest::preview() const {
    return w<QPlainTextEdit>("txt_preview")->toPlainText();
}

QStringList AppTest::log_lines() const {
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList lines = w<QPlainTextEdit>("txt_log")->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty log gives one empty string, which is dropped here too, so an empty log
    // yields no lines.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();  // every line ends with a line feed
    }
    for (auto& line : lines) {
        const auto match = stamp.match(line);
        if (match.hasMatch()) {
            // "[15:09:26] Done" becomes "Done". A line without a stamp is marked instead, so that
            // a comparison with the expected text fails visibly.
            line = line.mid(match.capturedLength());
        } else {
            line = QStringLiteral("<no time stamp> ") + line;
        }
    }
    return lines;
}

QString AppTest::last_log_line() const {
    const QStringList lines = log_lines();
    return lines.isEmpty() ? QString() : lines.back();
}

desktop::CheckList* AppTest::file_list() const {
    return w<desktop::CheckList>("files_canvas");
}

QStringList AppTest::file_rows() const {
    return rows_of(*file_list());
}

QList<int> AppTest::ticked_files() const {
    return ticked_of(*file_list());
}

QString AppTest::error_text() const {
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("error"));
    // The title is compared in the settings file's language, so this doesn't suit a window started
    // in another one.
    EXPECT_EQ(box.title, t("error"));
    return box.text;
}

}  // namespace bctest

// showsplicer's window tests on the shared base (desktop::testing::WindowTest): copies of the
// shipped language files in the program folder unless a test wants none, show files in the work
// folder, and helpers that act like a user.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/check_list.h"
#include "desktop/window_kit.h"
#include "fake_dialogs.h"
#include "orvanto_cue_gui.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showsplicer/core/lang.h"
#include "testsupport/file_bytes.h"
#include "window_test.h"

namespace showsplicer::gui_test {

namespace fs = std::filesystem;

using desktop::path_of;
using desktop::path_qs;
using orvtest::read_bytes;
using orvtest::write_bytes;

// The shipped language files, where the source tree keeps them.
inline fs::path shipped_file(const std::string& code) {
    return fs::path(SHOWSPLICER_LANG_SOURCE_DIR) / (code + ".cfg");
}

// The text of a shipped language file, for expected texts.
inline Table shipped_table(const std::string& code) {
    return load_language_file(shipped_file(code));
}

inline QString shipped(const std::string& code, std::string_view key,
                       const showdoc::Args& values = {}) {
    return QString::fromStdString(t(shipped_table(code), key, values));
}

// A failure as a window in code's language tells it.
inline std::string shipped_failure(const std::string& code, const showdoc::Failure& failure) {
    return failure_text(shipped_table(code), failure);
}

class SplicerTest : public desktop::testing::WindowTest {
  protected:
    SplicerTest() : WindowTest({2026, 12, 15, 10, 15, 0}) {}

    QWidget* window() const override { return window_.get(); }

    void copy_language_files() {
        for (const char* code : {"de", "en", "fr", "es"}) {
            fs::copy_file(shipped_file(code), program_dir / (std::string(code) + ".cfg"),
                          fs::copy_options::overwrite_existing);
        }
    }

    void write_program_file(const QString& name, const std::string& bytes) {
        write_bytes(program_dir / path_of(name), bytes);
    }

    std::string config_text() const { return read_bytes(program_dir / "config.cfg"); }

    void start() {
        window_ = std::make_unique<OrvantoCueGUI>(places(), dialogs, clock,
                                                  showsplicer::saved_language(places()));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Language files copied, config.cfg naming the code, window started.
    void start_in(const std::string& code) {
        copy_language_files();
        write_program_file(QStringLiteral("config.cfg"), "language=" + code + "\n");
        start();
    }

    // A shipped German text: most tests start the window in German.
    static QString de(std::string_view key, const showdoc::Args& values = {}) {
        return shipped("de", key, values);
    }

    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    QString entry(const char* name) const { return find<QLineEdit>(name)->text(); }
    QString log() const { return find<QPlainTextEdit>("log_text")->toPlainText(); }
    bool save_enabled() const { return find<QPushButton>("btn_save")->isEnabled(); }

    using WindowTest::click;
    void click(const char* button) { click(find<QPushButton>(button)); }

    // Saves the cues the last save copied into the target once more: clicks btn_save and answers
    // yes to the one question that is then asked, whether to copy them again.
    void save_again() {
        const qsizetype asked = dialogs.calls_of("ask_yes_no").size();
        dialogs.yes_no_answers.push_back(true);
        click("btn_save");
        const QList<desktop::FakeDialogs::Call> questions = dialogs.calls_of("ask_yes_no");
        ASSERT_EQ(questions.size(), asked + 1) << "no question before copying the cues again";
        EXPECT_EQ(questions.back().title, de("msg_ask_copy_again_title"));
    }

    // Picks a code in the language menu as a user does: open it, move to the item, press Enter.
    void choose_language(const QString& code) { pick(find<QComboBox>("opt_lang"), code); }

    // The path of a file in the work folder, as a user types it.
    QString work_file(const QString& name) const { return path_qs(work / path_of(name)); }

    QString data_file(const QString& name, const std::string& content) {
        const QString path = work_file(name);
        write_bytes(path_of(path), content);
        return path;
    }

    // Picks an existing file with the "..." button.
    void browse(const char* button, const QString& path) {
        dialogs.file_answers.push_back(path);
        click(button);
    }
    QString load_source(const std::string& content, const QString& name = "source.json") {
        const QString path = data_file(name, content);
        browse("btn_browse_source", path);
        return path;
    }
    QString load_target(const std::string& content, const QString& name = "target.json") {
        const QString path = data_file(name, content);
        browse("btn_browse_target", path);
        return path;
    }

    desktop::CheckList* cue_list() const { return find<desktop::CheckList>("cue_canvas"); }
    // The cue list's rows as shown, and the rows shown ticked, ascending.
    QStringList cue_texts() const { return rows_of(*cue_list()); }
    QList<int> ticked_cues() const { return ticked_of(*cue_list()); }

    // Clicks a cue's tick box, where a user clicks.
    void tick(int index) { WindowTest::tick(*cue_list(), index); }

    // Replaces an entry's text by typing.
    void set_entry(const char* name, const QString& text) {
        type_into(find<QLineEdit>(name), text);
    }

    std::unique_ptr<OrvantoCueGUI> window_;
};

}  // namespace showsplicer::gui_test

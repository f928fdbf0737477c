// Shared set-up of the window tests: a temporary program folder (with copies of the shipped
// language files unless a test wants none), a data folder for show files, scripted dialogs and
// helpers that act like a user.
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
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "check_list_actions.h"
#include "desktop/check_list.h"
#include "fake_dialogs.h"
#include "orvanto_cue_gui.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showsplicer/core/lang.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace showsplicer::gui_test {

inline std::filesystem::path to_path(const QString& s) {
    return showdoc::path_from_utf8(s.toStdString());
}

inline std::string read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll().toStdString();
}

inline void write_bytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// The text of a shipped language file, for expected texts.
inline Table shipped_table(const std::string& code) {
    return load_language_file(std::filesystem::path(SHOWSPLICER_LANG_SOURCE_DIR) / (code + ".cfg"));
}

inline QString shipped(const std::string& code, std::string_view key,
                       const showdoc::Args& values = {}) {
    return QString::fromStdString(t(shipped_table(code), key, values));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program_.isValid());
        ASSERT_TRUE(data_.isValid());
        ASSERT_TRUE(user_config_.isValid());
    }

    // The program's folder and the user's settings folder (which holds no settings file unless a
    // test puts one there).
    showdoc::SettingsPlaces places() const {
        return {to_path(program_.path()), to_path(user_config_.path())};
    }

    void copy_language_files() {
        for (const char* code : {"de", "en", "fr", "es"}) {
            const QString name = QString::fromLatin1(code) + QStringLiteral(".cfg");
            ASSERT_TRUE(QFile::copy(QStringLiteral(SHOWSPLICER_LANG_SOURCE_DIR "/") + name,
                                    program_.filePath(name)));
        }
    }

    void write_program_file(const QString& name, const std::string& bytes) {
        write_bytes(program_.filePath(name), bytes);
    }

    std::string config_text() const {
        return read_bytes(program_.filePath(QStringLiteral("config.cfg")));
    }

    void start() {
        window_ = std::make_unique<OrvantoCueGUI>(places(), dialogs_, clock_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Makes the window the active one, which takes the keyboard.
    void activate() {
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // Language files copied, config.cfg naming the code, window started.
    void start_in(const std::string& code) {
        copy_language_files();
        write_program_file(QStringLiteral("config.cfg"), "language=" + code + "\n");
        start();
    }

    template <class W>
    W* find(const char* name) const {
        auto* widget = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString label(const char* name) const { return find<QLabel>(name)->text(); }
    QString entry(const char* name) const { return find<QLineEdit>(name)->text(); }
    QString log() const { return find<QPlainTextEdit>("log_text")->toPlainText(); }
    bool save_enabled() const { return find<QPushButton>("btn_save")->isEnabled(); }

    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    // Picks a code in the language menu as a user does: open it, move to the item, press Enter.
    void choose_language(const QString& code) {
        auto* menu = find<QComboBox>("opt_lang");
        const int index = menu->findText(code);
        ASSERT_GE(index, 0) << code.toStdString();
        menu->showPopup();
        QAbstractItemView* view = menu->view();
        ASSERT_TRUE(view->isVisible());
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_FALSE(view->isVisible());
    }

    QString data_file(const QString& name, const std::string& content) {
        const QString path = data_.filePath(name);
        write_bytes(path, content);
        return path;
    }

    // Picks an existing file with the "..." button.
    void browse(const char* button, const QString& path) {
        dialogs_.file_answers.push_back(path);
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
    // The cue list's rows as shown.
    QStringList cue_texts() const {
        QStringList out;
        const QAbstractItemModel* rows = cue_list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            out << rows->index(row, 0).data(Qt::DisplayRole).toString();
        }
        return out;
    }
    // The rows shown ticked, ascending.
    QList<int> ticked_cues() const {
        QList<int> out;
        const QAbstractItemModel* rows = cue_list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
                out << row;
            }
        }
        return out;
    }

    // Clicks a cue's tick box, where a user clicks.
    void tick(int index) {
        ASSERT_LT(index, cue_list()->row_count());
        const bool before = ticked_cues().contains(index);
        desktop::click_tick_box(*cue_list(), index);
        ASSERT_NE(ticked_cues().contains(index), before) << "click missed cue " << index;
    }

    // Replaces an entry's text by typing: select all, delete, type each character.
    void set_entry(const char* name, const QString& text) {
        auto* edit = find<QLineEdit>(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        ASSERT_EQ(edit->text(), text);
    }

    QTemporaryDir program_;
    QTemporaryDir data_;
    QTemporaryDir user_config_;
    desktop::FakeDialogs dialogs_;
    showdoc::FixedClock clock_{{2026, 12, 15, 10, 15, 0}};
    std::unique_ptr<OrvantoCueGUI> window_;
};

}  // namespace showsplicer::gui_test

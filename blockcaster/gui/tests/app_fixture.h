// blockcaster's window tests on the shared base (desktop::testing::WindowTest): the language
// files copied into the program folder and a settings file, the window built as the program
// builds it, and helpers that act and look at the window as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app.h"
#include "blockcaster/core/lang.h"
#include "desktop/check_list.h"
#include "desktop/window_kit.h"
#include "fake_dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"
#include "window_test.h"

namespace bctest {

namespace fs = std::filesystem;

using TempDir = orvtest::TempDir;
using desktop::path_qs;
using desktop::qs;
using orvtest::read_bytes;
using orvtest::write_bytes;

// Text with line feeds turned into the platform's line ends, as the show writer writes them.
std::string platform_text(std::string_view lf_text);
// The files directly in folder whose names start with prefix.
std::vector<fs::path> files_starting_with(const fs::path& folder, const std::string& prefix);

class AppTest : public desktop::testing::WindowTest {
  protected:
    AppTest();
    ~AppTest() override;

    QWidget* window() const override { return app.get(); }

    // The settings file holds "language=<code>" and the language folder holds copies of the
    // program's language files. Call before start().
    void set_config(std::string_view content);
    void remove_language_files();
    // Writes lang/<code>.json with the program's texts for code, changed by the given members.
    void patch_language(std::string_view code, const showdoc::Args& changes);

    // Builds the window as the program does (settings file, language table, window), unshown.
    blockcaster::App& build();
    // Builds and shows the window, then gives it its natural size.
    blockcaster::App& start();

    // The expected text under key in the language that the settings file names now.
    QString t(std::string_view key, const showdoc::Args& args = {}) const;
    // A failure as the window tells it in that language.
    std::string failure(const showdoc::Failure& failure) const;

    template <class T>
    T* w(const char* name) const {
        return find<T>(name);
    }

    // User actions.
    void click_indicator(QAbstractButton* button) { click_mark(button); }
    void pick_language(const QString& code);  // through the chooser's drop-down list
    void load_source(const fs::path& file);   // answers the chooser with file, clicks
    void choose_folder(const fs::path& folder);
    void select_cue(int row);
    void choose_source_group(int g);
    void choose_target_group(int g);
    void tick_files(const QList<int>& rows);  // clicks each row's tick box
    // Answers the confirmation with yes and clicks the apply button.
    void apply_yes();

    // What the user sees.
    QString title() const;
    QStringList cue_lines() const;
    int selected_cue_row() const;  // -1 without a selection
    QString preview() const;
    QStringList log_lines() const;  // without the time stamps
    QString last_log_line() const;
    desktop::CheckList* file_list() const;
    QStringList file_rows() const;    // the file list's rows as shown
    QList<int> ticked_files() const;  // the rows shown ticked, ascending
    QString error_text() const;  // text of the last error box; fails when the last box isn't one

    // The window's clock (the base's) tells 15:09:26 on 14 March 2026: its log lines and every
    // run's backups carry this time.
    std::unique_ptr<blockcaster::App> app;
};

// A small source show: four cues with blocks of each kind.
//  001  Intro   (a1)   params {"dimmer": 10}, quaternaryParams {"color": "red", "level": 1.5}
//  002  Empty          params {}, quaternaryParams {}
//  003  (n3)           params null, no quaternaryParams
//  004  <b>Finale</b>   (7)   no group blocks but secondaryParams {"x": true}
extern const char* const kSourceShow;

// A file name that looks like markup and holds an ampersand ('<' and '>' can't be in a name on
// Windows).
#ifdef _WIN32
inline constexpr const char* kMarkupFileName = "[b]Finale[b] & more.json";
#else
inline constexpr const char* kMarkupFileName = "<b>Finale<b> & more.json";
#endif

}  // namespace bctest

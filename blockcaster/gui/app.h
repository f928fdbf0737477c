// blockcaster's main window: the source show with its cue list and group block preview, the
// target folder with its file list, the propagation run, the log panel and the language chooser.
#pragma once

#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "desktop/file_drop.h"
#include "showdoc/clock.h"
#include "showdoc/restore.h"
#include "showdoc/settings.h"
#include "showdoc/value.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace desktop {
class CheckList;
class Dialogs;
class HelpLink;
class LanguageChooser;
class LogView;
class RunBridge;
}  // namespace desktop

namespace blockcaster {

class App : public QWidget {
    Q_OBJECT

  public:
    // places: the program's folder, which holds the "lang" folder and the guide, and where the
    // settings file may lie (showdoc::SettingsPlaces); dialogs is used for every chooser,
    // message box, progress dialog and the browser; clock gives the log's time stamps and each
    // run's one stamp for its backups. Wheel turns anywhere in the window also scroll the file
    // list (desktop::scroll_on_every_wheel_turn). A show file dropped on the window loads as the
    // source, a dropped folder becomes the target folder.
    App(showdoc::SettingsPlaces places, desktop::Dialogs& dialogs, const showdoc::Clock& clock,
        Lang lang, QWidget* parent = nullptr);
    ~App() override;

    const Lang& language() const { return lang; }

    // What the start, the screenshot and the tests do as the user would. load_source and
    // choose_folder ask with a chooser, then do what a drop of the file or folder does:
    // open_source reads and lists the source show at path; open_target_folder makes the folder at
    // path the target folder and lists its files (a path that is no folder gives an error box and
    // changes nothing).
    void load_source();
    void open_source(const QString& path);
    void open_target_folder(const QString& path);
    void choose_folder();
    // The run (btn_apply), after the preconditions and a confirmation. It returns when the run
    // has ended and its summary box was shown; the window handles events meanwhile, and closing
    // it asks first (desktop::RunBridge). Ignored while a run goes on.
    void apply_changes();
    // The backups dialog of the target folder (backups_button): its runs, newest first, and the
    // restore of the chosen one after a question, through the same run bridge as a run. Returns
    // when the dialog was closed.
    void show_backups();

    // The number of worker threads of a run; 0 (the default): one per hardware thread.
    void set_run_workers(unsigned workers);
    bool run_in_progress() const;

  protected:
    // The log keeps its height as long as the preview and the lists can give up theirs.
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The dry run (btn_check): as apply_changes, without the question.
    void check_changes();
    void on_source_cue_selected();
    void refresh_preview();

    void _build_ui();
    QWidget* _build_top_bar();
    QGroupBox* _build_source_frame();
    QGroupBox* _build_preview_frame();
    QGroupBox* _build_target_frame();
    QGroupBox* _build_log_frame();
    QWidget* _build_footer();
    void _set_tab_order();
    void _build_keys();

    void _set_enabled(bool on);
    // Every text of the window, from the current table: once the controls are built and after
    // each language change.
    void _set_texts();
    // Lists target_folder's files; when the folder can't be listed, says so in an error box,
    // leaves the list as it was and returns false.
    bool _load_target_files();
    // Sets the text of every row of the target list: the file's name, and the mark
    // (target_is_source) on the row of the loaded source show. Ticks stay.
    void _label_target_files();
    void _take_drop(const QString& path, desktop::DropKind kind);
    std::vector<std::filesystem::path> _get_selected_target_files() const;
    void _open_help_link();
    // Shows the box; true when it was a question answered yes.
    bool _show(const Message& message);
    void _error(const std::string& text);
    // Runs action; when memory runs out in it, shows the box that says so and returns false.
    bool _guarded(const std::function<void()>& action);

    // What a run needs from the window, taken when it starts.
    struct RunSetup {
        RunRequest request;
        showdoc::Document block;  // a copy of the source block
        int sg = 0;
        int tg = 0;
        std::filesystem::path folder;  // where the files are: the undo command names it
    };
    std::optional<RunSetup> _prepare_run();
    void _run(RunSetup setup);
    // After the question (No by default), puts back the files the run changed.
    void _undo_run(const RunReport& report, const std::filesystem::path& folder);
    // Puts back the request's files as a run goes: on worker threads, each file's line logged as
    // it comes, the summary box beside parent at the end. Returns true when the window was closed
    // during the restore and is to close now.
    bool _restore(showdoc::RestoreRequest request, QWidget* parent);

    // The text under key in the current table, with its named values filled.
    QString t(std::string_view key, const Args& args = {}) const;
    QString source_line() const;
    QString folder_line() const;

    showdoc::SettingsPlaces places_;
    desktop::Dialogs& dialogs_;
    const showdoc::Clock& clock_;
    Lang lang;

    // Run state.
    unsigned run_workers_ = 0;
    desktop::RunBridge* run_bridge_ = nullptr;  // a child of the window

    // Source state.
    std::optional<std::filesystem::path> source_path;
    std::optional<showdoc::Document> source_doc;
    showdoc::Array* source_cues = nullptr;  // inside *source_doc
    std::string source_cues_path;
    std::optional<std::size_t> selected_source_cue_index;

    // Target state. The file list files_canvas shows one row per entry of target_files, same
    // order, and holds their ticks.
    std::optional<std::filesystem::path> target_folder;
    std::vector<std::filesystem::path> target_files;

    // Controls.
    QLabel* lbl_lang = nullptr;
    desktop::LanguageChooser* cmb_lang = nullptr;
    QGroupBox* lf_src = nullptr;
    QPushButton* btn_load_source = nullptr;
    QLabel* lbl_source = nullptr;
    QListWidget* lst_cues = nullptr;
    QLabel* lbl_source_group = nullptr;
    QButtonGroup* var_source_group = nullptr;
    QGroupBox* lf_prev = nullptr;
    QPlainTextEdit* txt_preview = nullptr;
    QGroupBox* lf_tgt = nullptr;
    QLabel* lbl_target_group = nullptr;
    QButtonGroup* var_target_group = nullptr;
    QCheckBox* chk_backup = nullptr;
    QPushButton* btn_all_on = nullptr;
    QPushButton* btn_all_off = nullptr;
    QPushButton* btn_apply = nullptr;
    QPushButton* btn_check = nullptr;
    QPushButton* btn_folder = nullptr;
    QPushButton* backups_button = nullptr;
    QLineEdit* ent_folder = nullptr;
    desktop::CheckList* files_canvas = nullptr;
    QScrollBar* files_scroll = nullptr;  // files_canvas's
    QLabel* lbl_no_files = nullptr;      // files_canvas's notice, shown instead of an empty list
    QGroupBox* lf_log = nullptr;
    desktop::LogView* txt_log = nullptr;
    QLabel* lbl_footer = nullptr;
    desktop::HelpLink* lbl_help = nullptr;
};

}  // namespace blockcaster

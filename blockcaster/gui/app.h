// blockcaster's main window: the source show with its cue list and group block preview, the
// target folder with its file list, the propagation run, the log panel and the language chooser.
#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/session.h"
#include "blockcaster/core/window_text.h"
#include "desktop/file_drop.h"
#include "desktop/run_bridge.h"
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
    // The preview of the chosen cue's block in the source group (preview_text): after a load, a
    // choice of cue or source group and a language change. Empty until then.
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
    // Every text of the window for the session's state in the current table (window_texts): the
    // captions, the source and folder lines, the rows of the target list with their results (their
    // ticks stay) and the names assistive tools read; the preview is refresh_preview's. Called
    // once the controls are built, after each language change and after each change of the state.
    // Rows::Anew: a folder was opened, and the list gets its rows (or its notice) here first.
    enum class Rows { Kept, Anew };
    void _set_texts(Rows rows = Rows::Kept);
    // One row of the target list: its text and its result, or none.
    void _set_row(int row, const TargetRowTexts& texts);
    // The loaded source in the controls: its cues with the first chosen, then every text.
    void _show_source();
    // The target folder in the controls: the backups button, then every text with the folder's
    // new rows (or the notice of a folder without show files).
    void _show_folder();
    // Takes every file's result away (PropagationSession::clear_results) when a group changes or
    // a batch starts, and shows it.
    void _clear_results();
    // What a load or a folder's opening told: its error box, or show() and then its log line.
    void _show_opened(const OpenedTexts& told, const std::function<void()>& show);
    void _take_drop(const QString& path, desktop::DropKind kind);
    void _open_help_link();
    // Shows the box; true when it was a question answered yes.
    bool _show(const Message& message);
    void _error(const std::string& text);
    // Runs action; when memory runs out in it, shows the box that says so and returns false.
    bool _guarded(const std::function<void()>& action);

    // The run or the dry run of the form, after its preconditions and (not for a dry run) its
    // question.
    void _start_run(bool dry_run);
    // The run, then its summary box, and the undo it offers.
    void _run(PreparedRun run);
    // Puts back the request's files as a run goes: on worker threads, each file's line logged as
    // it comes, the summary box beside parent at the end. Returns true when the window was closed
    // during the restore and is to close now.
    bool _restore(showdoc::RestoreRequest request, QWidget* parent);

    // How a batch (a run or a restore) ended.
    struct BatchEnd {
        bool close_window = false;  // the window was closed meanwhile and is to close now
        bool failed = false;        // it failed as a whole; an error box said so
        RunEndTexts texts;          // its end's log lines (logged) and summary box (not shown)
    };
    template <class Outcome>
    using BatchJob = std::function<void(const std::atomic<bool>& stop,
                                        const desktop::RunBridge::Deliver<Outcome>& deliver)>;
    // The one flow of a run and a restore of files: the results shown before are taken away, job
    // works on threads of its own while this one goes on handling events (desktop::RunBridge),
    // with the progress of its kind beside parent; each outcome's lines are logged as it comes,
    // in list order, then the end's.
    template <class Outcome>
    BatchEnd _batch(QWidget* parent, BatchKind kind, const std::vector<std::string>& names,
                    const BatchJob<Outcome>& job,
                    const std::function<std::vector<std::string>(const Outcome&)>& lines,
                    const std::function<RunEndTexts()>& end_texts);

    showdoc::SettingsPlaces places_;
    desktop::Dialogs& dialogs_;
    const showdoc::Clock& clock_;
    Lang lang;

    // Run state.
    unsigned run_workers_ = 0;
    desktop::RunBridge* run_bridge_ = nullptr;  // a child of the window

    // The source show, its chosen cue, the target folder and its files with the results of the
    // last Check or run. The file list files_canvas shows one row per file of the session, same
    // order, and holds their ticks.
    PropagationSession session_;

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

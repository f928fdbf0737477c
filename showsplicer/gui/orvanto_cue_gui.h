// showsplicer's main window: picks a source and a target show, lists the source cues with a tick
// box each and appends copies of the ticked ones to the target show.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"
#include "showdoc/value.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/save_text.h"
#include "showsplicer/core/session.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace desktop {
class CheckList;
class HelpLink;
}  // namespace desktop

// The class has no Q_OBJECT: its language table is the member `tr`, which the macro's tr()
// would clash with. Its handlers are plain member functions connected by pointer. The shows, their
// validity and the saving live in a showsplicer::TransferSession; the window wires its controls
// to it and turns its results into texts.
class OrvantoCueGUI : public QWidget {
  public:
    // places: the program's folder, which holds the language files and the guide, and where the
    // settings file may lie (showdoc::SettingsPlaces); the clock stamps backup names. start_lang,
    // when given, is the code to start in instead of the saved one (one of the four codes).
    OrvantoCueGUI(const showdoc::SettingsPlaces& places, desktop::Dialogs& dialog_seam,
                  const showdoc::Clock& clock, const std::optional<std::string>& start_lang = {},
                  QWidget* parent = nullptr);

    // The current language's text for key (the key itself when missing), formatted with the
    // named values when there are any.
    QString t(std::string_view key, const showdoc::Args& values = {}) const;

    // Handlers of the user's actions.
    void set_language(const QString& code);
    void apply_translations();
    void on_help_link_clicked();
    void browse_source();
    void browse_target();
    // A source or target picked in the chooser or dropped on its row: its path goes into the
    // entry, then it loads.
    void open_source(const QString& path);
    void open_target(const QString& path);
    void load_source_show(const QString& path);
    void load_target_show(const QString& path);
    void populate_cue_list();
    void clear_cue_list();
    void update_save_button_state();
    void save_selected_cues();
    // The action of undo_save_button: after the question (No by default), puts the file of the
    // last save back from the backup that save made, then loads it again as the target.
    void undo_last_save();

  private:
    void _build_widgets();
    void _build_keys();
    showsplicer::LoadOutcome _load_logged(showsplicer::Side side, const QString& path);
    void _load_source(const QString& path);
    void _load_target(const QString& path);
    void _save();
    void _undo_last_save();
    // undo_save_button is shown while the last save can be undone.
    void _update_undo_button();
    void _relist_cues();
    QList<desktop::FileFilter> _show_filters() const;
    QString _chooser_title(std::string_view title_key, std::string_view row_key) const;
    std::optional<std::string> _load_last_language() const;
    void _save_last_language() const;
    void _log(const QString& text, int line_feeds = 1);
    void _error(const QString& text);
    void _reset_source(std::string_view name_key, std::string_view id_key);
    void _reset_target();
    void _set_source_labels();
    void _set_accessible_names();
    bool _confirm_save(showsplicer::SaveRequest& request, const std::string& shown);

    desktop::Dialogs& dialogs;
    QString program_folder;  // where a help page named by a relative path is looked for

    // Language and settings: where the settings file is read and written.
    showdoc::SettingsPlaces settings;
    std::vector<showsplicer::LangFile> lang_files;
    std::vector<showsplicer::Language> languages;
    std::string current_lang;
    showsplicer::Table tr;

    // Source and target shows; the paths and the target's name, ID and description live in
    // their entries, the cue ticks in the cue list.
    showsplicer::TransferSession session;
    std::string source_show_name;
    std::string source_show_id;

    // Controls.
    QLabel* lbl_source_file = nullptr;
    QLineEdit* ent_source_path = nullptr;
    QPushButton* btn_browse_source = nullptr;
    QLabel* lbl_lang = nullptr;
    QComboBox* opt_lang = nullptr;
    QLabel* lbl_target_file = nullptr;
    QLineEdit* ent_target_path = nullptr;
    QPushButton* btn_browse_target = nullptr;
    QLabel* hint_label = nullptr;
    QWidget* frame_source_info = nullptr;
    QLabel* lbl_source_show_name = nullptr;
    QLabel* lbl_source_show_id = nullptr;
    QGroupBox* frame_cues = nullptr;
    desktop::CheckList* cue_canvas = nullptr;  // the cue list, one row per source cue
    QScrollBar* cue_scrollbar = nullptr;       // cue_canvas's
    QWidget* cue_inner_frame = nullptr;        // cue_canvas's viewport, which shows the rows
    QPushButton* btn_tick_all = nullptr;
    QPushButton* btn_untick_all = nullptr;
    QGroupBox* frame_target_meta = nullptr;
    QLabel* lbl_target_show_name = nullptr;
    QLineEdit* ent_target_show_name = nullptr;
    QLabel* lbl_target_show_id = nullptr;
    QLineEdit* ent_target_show_id = nullptr;
    QLabel* lbl_target_show_desc = nullptr;
    QLineEdit* ent_target_show_desc = nullptr;
    QGroupBox* frame_log = nullptr;
    QPlainTextEdit* log_text = nullptr;
    QCheckBox* chk_backup = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* undo_save_button = nullptr;
    QPushButton* btn_quit = nullptr;
    QLabel* lbl_credit = nullptr;
    desktop::HelpLink* link_label = nullptr;
};

// showsplicer's main window: picks a source and a target show, lists the source cues with a tick
// box each and appends copies of the ticked ones to the target show.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/message.h"
#include "showdoc/settings.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/save_text.h"
#include "showsplicer/core/session.h"
#include "showsplicer/core/window_text.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace desktop {
class CheckList;
class HelpLink;
class LanguageChooser;
class LogView;
}  // namespace desktop

namespace showsplicer {

// The shows, their validity and the saving live in a TransferSession; the window wires its
// controls to it and shows the texts the core makes of its state (window_texts) and of each
// action's results.
class OrvantoCueGUI : public QWidget {
    Q_OBJECT

  public:
    // places: the program's folder, which holds the language files and the guide, and where the
    // settings file may lie (showdoc::SettingsPlaces); the clock stamps backup names. language is
    // the one to start in, its table read (load_language).
    OrvantoCueGUI(const showdoc::SettingsPlaces& places, desktop::Dialogs& dialog_seam,
                  const showdoc::Clock& clock, Language language, QWidget* parent = nullptr);

    // What the start, the screenshot, the tests and the benchmarks do as the user would.
    // set_language switches to one of the four codes as the language menu does (any other text
    // is ignored). open_source and open_target do what a pick in the row's chooser does: the path
    // goes into the row's entry, then it loads (load_source_show, load_target_show).
    // populate_cue_list lists the source's cues anew, ticks cleared.
    void set_language(const QString& code);
    void open_source(const QString& path);
    void open_target(const QString& path);
    void load_source_show(const QString& path);
    void load_target_show(const QString& path);
    void populate_cue_list();
    void save_selected_cues();

  protected:
    // Asks first when ticked cues or edited entries would be lost (Save, Discard, Cancel).
    void closeEvent(QCloseEvent* event) override;

  private:
    // The "..." buttons: a chooser, then open_source or open_target with the path picked.
    void browse_source();
    void browse_target();
    void _build_widgets();
    void _build_keys();
    // Every text of the window as the session stands (window_texts), and the buttons that follow
    // it (save, undo_save_button): once the controls are built, after each change of the
    // session and after each language change.
    void _set_texts();
    void _set_accessible_names(const WindowTexts& texts);
    // The cue list as the session holds it: new rows, unticked, or (keep_ticks) the rows in the
    // current language with their ticks.
    void _list_cues(bool keep_ticks);
    void _open_help_link();
    // The side's file chooser; the path picked, empty when cancelled.
    QString _choose_show(Side side);
    // Logs that the show at path is being loaded as side, loads it and tells how that went; when
    // memory runs out on the way, the side is as after a failed load.
    void _load(Side side, const QString& path);
    // The side's controls as the session now holds it (the source's cues listed anew, the
    // target's entries filled in), then every text.
    void _show_side(Side side);
    void _save();
    // The action of undo_save_button: after the question (No by default), puts the file of the
    // last save back from the backup that save made, then loads it again as the target.
    void _undo_last_save();
    // Shows the box; true when it was a question answered yes.
    bool _show(const Message& message);
    // Adds the lines to the log, then shows the box.
    void _tell(const Told& told);
    // Runs action; when memory runs out in it, shows the box that says so and returns false.
    bool _guarded(const std::function<void()>& action);
    // The save's form as the controls stand.
    SaveForm _save_form() const;
    // Whether the window may close: nothing unsaved, or saved or discarded after the question.
    bool _may_close();

    desktop::Dialogs& dialogs;
    QString program_folder;  // where a help page named by a relative path is looked for

    // Language and settings: where the settings file is read and written.
    showdoc::SettingsPlaces settings;
    Language language;  // the current one: its code and table

    // Source and target shows; the paths and the target's name, ID and description live in
    // their entries, the cue ticks in the cue list.
    TransferSession session;

    // Controls.
    QLabel* lbl_source_file = nullptr;
    QLineEdit* ent_source_path = nullptr;
    QPushButton* btn_browse_source = nullptr;
    QLabel* lbl_lang = nullptr;
    desktop::LanguageChooser* opt_lang = nullptr;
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
    desktop::LogView* log_text = nullptr;
    QCheckBox* chk_backup = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* undo_save_button = nullptr;
    QPushButton* btn_quit = nullptr;
    QLabel* lbl_credit = nullptr;
    desktop::HelpLink* link_label = nullptr;
};

}  // namespace showsplicer

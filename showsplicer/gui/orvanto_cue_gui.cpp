/*
 * Builds the program's window and carries what the user does from its controls to the session and
 * back. The session holds the shows and the last save; the widgets hold what was typed and ticked,
 * which _save_form gathers when a save or a close needs it. Loads, saves and undos run inside
 * _guarded, tell their outcome in the log and in boxes, and have _set_texts bring labels and
 * buttons in line with the session. _build_widgets has to run before _set_texts, which writes into
 * the controls it makes.
 */
#include "orvanto_cue_gui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>
#include <utility>

#include "desktop/app_setup.h"
#include "desktop/check_list.h"
#include "desktop/dialogs.h"
#include "desktop/file_drop.h"
#include "desktop/help_link.h"
#include "desktop/language_chooser.h"
#include "desktop/log_view.h"
#include "desktop/message.h"
#include "desktop/screen_fit.h"
#include "desktop/shortcuts.h"
#include "desktop/wheel_guard.h"
#include "desktop/window_kit.h"
#include "showsplicer/core/save_form.h"
#include "showsplicer/core/save_text.h"
#include "showsplicer/core/show.h"
#include "showsplicer/core/window_text.h"

namespace showsplicer {

namespace {

using desktop::plain_label;
using desktop::qs;
using desktop::utf8;
using desktop::without_mnemonic;

// A line edit whose natural width is the given number of average characters ("0"), like a
// text entry sized in characters. It can still shrink and stretch. It holds texts of any length
// (a QLineEdit cuts them at 32,767 characters by default, and a cut text would be saved).
class CharWidthLineEdit : public QLineEdit {
  public:
    // chars sets the preferred width alone; it is no limit on what can be typed.
    CharWidthLineEdit(int chars, QWidget* parent) : QLineEdit(parent), chars_(chars) {
        setMaxLength(std::numeric_limits<int>::max());
    }

    QSize sizeHint() const override {
        QSize hint = QLineEdit::sizeHint();
        const QFontMetrics fm = fontMetrics();
        // Qt sizes a line edit for 17 'x'; keep its frame and margins, change the text width.
        const int frame = hint.width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        // With an 'x' 7 pixels wide, a "0" of 8 and a hint of 125, the frame is 125 - 17 * 7 = 6,
        // and 60 characters ask for 60 * 8 + 6 = 486 pixels. The height stays as Qt gave it.
        hint.setWidth(chars_ * fm.horizontalAdvance(QLatin1Char('0')) + frame);
        return hint;
    }

  private:
    // A count of characters, turned into pixels with the current font whenever the hint is asked
    // for.
    int chars_;
};

// Changes a copy of the widget's own palette, so its other colours stay. WindowText is the role a
// QLabel draws its text with.
void set_text_colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

OrvantoCueGUI::OrvantoCueGUI(const showdoc::SettingsPlaces& places, desktop::Dialogs& dialog_seam,
                             const showdoc::Clock& clock, Language start_language, QWidget* parent)
    : QWidget(parent),
      dialogs(dialog_seam),
      program_folder(desktop::path_qs(places.program_dir)),
      settings(places),
      language(std::move(start_language)),
      session(clock) {
    setWindowIcon(desktop::program_icon(QStringLiteral("showsplicer")));
    // The initial state is set by the members' initialisers: nothing loaded.
    _build_widgets();
    // Comes after the widgets exist and before the size is taken, since the natural size depends
    // on the texts in them.
    _set_texts();
    // The natural size of the contents, even beyond 2/3 of the screen; the first show makes it
    // smaller where the screen is.
    resize(sizeHint());
    desktop::fit_on_first_show(*this);
}

// Gives back the user's answer. For a question, false means no; for a plain box the callers ignore
// it.
bool OrvantoCueGUI::_show(const Message& message) {
    return desktop::show(dialogs, this, message);
}

// The log gets its lines before the box opens, so they are already there while the user reads it.
void OrvantoCueGUI::_tell(const Told& told) {
    log_text->add_lines(told.log);
    if (told.box) {
        _show(*told.box);
    }
}

// Runs action under the memory guard and passes on its result, which _load reads as whether the
// action finished. The box is handed over as a function, so its text is made when it is asked for,
// in the language of that moment.
bool OrvantoCueGUI::_guarded(const std::function<void()>& action) {
    return desktop::guard_memory(
        dialogs, this, [this] { return out_of_memory_box(language.table); }, action);
}

// Makes, lays out and connects the controls, mostly without texts, which _set_texts supplies for
// any language. The widgets get a parent, and Qt deletes them with it, so there is no clean-up
// elsewhere.
void OrvantoCueGUI::_build_widgets() {
    setObjectName(QStringLiteral("OrvantoCueGUI"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    // No spacing of its own: the gaps between the sections are the explicit addSpacing calls.
    root->setSpacing(0);
    // The window may be made smaller than its contents; it opens at their natural size.
    root->setSizeConstraint(QLayout::SetNoConstraint);

    // 1. Paths and language.
    auto* paths = new QGridLayout;
    paths->setHorizontalSpacing(0);
    paths->setVerticalSpacing(5);
    lbl_source_file = plain_label(this, QStringLiteral("lbl_source_file"));
    ent_source_path = new CharWidthLineEdit(60, this);
    ent_source_path->setObjectName(QStringLiteral("ent_source_path"));
    btn_browse_source = new QPushButton(QStringLiteral("..."), this);
    btn_browse_source->setObjectName(QStringLiteral("btn_browse_source"));
    lbl_lang = plain_label(this, QStringLiteral("lbl_lang"));
    lbl_lang->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The chooser gets three functions: one replaces the language, one draws the window in it, and
    // one stores the code in the settings. The second reads the member the first has set.
    opt_lang = new desktop::LanguageChooser(
        this, language.code,
        {[this](const std::string& code) { language = load_language(settings.program_dir, code); },
         [this] {
             // A failed source load was told in the language before: not again after this.
             session.forget_source_problem();
             // After the failure is forgotten, because the source lines are made from the session
             // here.
             _set_texts();
             // Keeps the ticks: another language changes the wording of the rows, while the cues
             // behind them stay the same.
             _list_cues(true);
         },
         [this](const std::string& code) { save_last_language(settings, code); }});
    opt_lang->setObjectName(QStringLiteral("opt_lang"));
    lbl_target_file = plain_label(this, QStringLiteral("lbl_target_file"));
    ent_target_path = new CharWidthLineEdit(60, this);
    ent_target_path->setObjectName(QStringLiteral("ent_target_path"));
    btn_browse_target = new QPushButton(QStringLiteral("..."), this);
    btn_browse_target->setObjectName(QStringLiteral("btn_browse_target"));

    // Columns: label, 5, entry, 5, button, 20, language label, 5, menu, rest.
    paths->addWidget(lbl_source_file, 0, 0);
    paths->addWidget(ent_source_path, 0, 2);
    paths->addWidget(btn_browse_source, 0, 4);
    paths->addWidget(lbl_lang, 0, 6);
    paths->addWidget(opt_lang, 0, 8);
    paths->addWidget(lbl_target_file, 1, 0);
    paths->addWidget(ent_target_path, 1, 2);
    paths->addWidget(btn_browse_target, 1, 4);
    paths->setColumnMinimumWidth(1, 5);
    paths->setColumnMinimumWidth(3, 5);
    paths->setColumnMinimumWidth(5, 20);
    paths->setColumnMinimumWidth(7, 5);
    // Column 9 is empty and takes the spare width, so the path entries don't grow beyond their
    // natural width in a wide window.
    paths->setColumnStretch(9, 1);
    root->addLayout(paths);
    root->addSpacing(10);

    // 2. Hint.
    hint_label = plain_label(this, QStringLiteral("hint_label"));
    hint_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint_label->setWordWrap(true);
    set_text_colour(hint_label, Qt::gray);
    root->addWidget(hint_label);
    root->addSpacing(10);

    // 3. Source show name and ID.
    frame_source_info = new QWidget(this);
    frame_source_info->setObjectName(QStringLiteral("frame_source_info"));
    auto* info = new QVBoxLayout(frame_source_info);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    lbl_source_show_name = plain_label(frame_source_info, QStringLiteral("lbl_source_show_name"));
    lbl_source_show_id = plain_label(frame_source_info, QStringLiteral("lbl_source_show_id"));
    info->addWidget(lbl_source_show_name);
    info->addWidget(lbl_source_show_id);
    root->addWidget(frame_source_info);
    root->addSpacing(5 + 5);

    // 4. Cue list: the only section that takes extra height.
    frame_cues = new QGroupBox(this);
    frame_cues->setObjectName(QStringLiteral("frame_cues"));
    auto* cues = new QVBoxLayout(frame_cues);
    // The cue list: natural height of about ten cue lines, whatever it holds.
    auto* cue_list = new desktop::HeightHint<desktop::CheckList>(frame_cues);
    // Ten rows of the font's height plus 8 pixels, and the frame above and below: with a font 16
    // high and a frame of 1, that is 10 * 24 + 2 = 242.
    cue_list->set_height_hint(10 * (cue_list->fontMetrics().height() + 8) +
                              2 * cue_list->frameWidth());
    cue_canvas = cue_list;
    cue_canvas->setObjectName(QStringLiteral("cue_canvas"));
    cue_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cue_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bar and the viewport are parts of the list that it made itself; here they get
    // just a member and a name.
    cue_scrollbar = cue_canvas->scroll_bar();
    cue_scrollbar->setObjectName(QStringLiteral("cue_scrollbar"));
    cue_inner_frame = cue_canvas->viewport();
    cue_inner_frame->setObjectName(QStringLiteral("cue_inner_frame"));
    cue_canvas->notice()->setObjectName(QStringLiteral("lbl_no_cues"));
    cues->addWidget(cue_canvas, 1);
    auto* ticks = new QHBoxLayout;
    ticks->setSpacing(5);
    btn_tick_all = new QPushButton(frame_cues);
    btn_tick_all->setObjectName(QStringLiteral("btn_tick_all"));
    btn_untick_all = new QPushButton(frame_cues);
    btn_untick_all->setObjectName(QStringLiteral("btn_untick_all"));
    ticks->addWidget(btn_tick_all);
    ticks->addWidget(btn_untick_all);
    ticks->addStretch(1);
    cues->addLayout(ticks);
    root->addWidget(frame_cues, 1);
    root->addSpacing(5 + 5);

    // 5. Target show's name, ID and description.
    frame_target_meta = new QGroupBox(this);
    frame_target_meta->setObjectName(QStringLiteral("frame_target_meta"));
    auto* meta = new QGridLayout(frame_target_meta);
    // label and entry are references to the member pointers, so a call fills the members
    // themselves along with the grid row.
    auto add_meta_row = [&](int row, QLabel*& label, QLineEdit*& entry, const char* label_name,
                            const char* entry_name) {
        label = plain_label(frame_target_meta, QString::fromLatin1(label_name));
        entry = new CharWidthLineEdit(50, frame_target_meta);
        entry->setObjectName(QString::fromLatin1(entry_name));
        meta->addWidget(label, row, 0);
        meta->addWidget(entry, row, 1);
    };
    add_meta_row(0, lbl_target_show_name, ent_target_show_name, "lbl_target_show_name",
                 "ent_target_show_name");
    add_meta_row(1, lbl_target_show_id, ent_target_show_id, "lbl_target_show_id",
                 "ent_target_show_id");
    add_meta_row(2, lbl_target_show_desc, ent_target_show_desc, "lbl_target_show_desc",
                 "ent_target_show_desc");
    // Unlike the path entries, these three grow with the window.
    meta->setColumnStretch(1, 1);
    root->addWidget(frame_target_meta);
    root->addSpacing(5 + 5);

    // 6. Log and the two buttons.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(5);
    frame_log = new QGroupBox(this);
    frame_log->setObjectName(QStringLiteral("frame_log"));
    auto* log_layout = new QVBoxLayout(frame_log);
    // The log: natural height of eight lines; on a small screen it gives up height down to three.
    log_text = new desktop::LogView(frame_log);
    log_text->setObjectName(QStringLiteral("log_text"));
    // With Maximum the natural height is the upper limit: the log can shrink on a small screen but
    // takes none of the extra height meant for the cue list.
    log_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    log_text->set_height_in_lines(8, 3);
    log_layout->addWidget(log_text);
    bottom->addWidget(frame_log, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(5);
    chk_backup = new QCheckBox(this);
    chk_backup->setObjectName(QStringLiteral("chk_backup"));
    // A backup is made unless the user unticks this.
    chk_backup->setChecked(true);
    buttons->addWidget(chk_backup);
    btn_save = new QPushButton(this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    // Disabled until both shows are valid; _set_texts decides it anew after a load, a save or an
    // undo.
    btn_save->setEnabled(false);
    // Shown beside the save after a save that made a backup.
    undo_save_button = new QPushButton(this);
    undo_save_button->setObjectName(QStringLiteral("undo_save_button"));
    // Hidden as long as the session has no last save; _set_texts shows and hides it from then on.
    undo_save_button->hide();
    btn_quit = new QPushButton(this);
    btn_quit->setObjectName(QStringLiteral("btn_quit"));
    buttons->addWidget(btn_save);
    buttons->addWidget(undo_save_button);
    buttons->addWidget(btn_quit);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    root->addLayout(bottom);
    root->addSpacing(5);

    // 7. Footer: credit line and help link.
    auto* footer = new QHBoxLayout;
    lbl_credit = plain_label(this, QStringLiteral("lbl_credit"));
    set_text_colour(lbl_credit, Qt::gray);
    link_label = new desktop::HelpLink(this);
    link_label->setObjectName(QStringLiteral("link_label"));
    footer->addWidget(lbl_credit);
    footer->addStretch(1);
    footer->addWidget(link_label);
    root->addLayout(footer);

    connect(btn_browse_source, &QPushButton::clicked, this, &OrvantoCueGUI::browse_source);
    connect(btn_browse_target, &QPushButton::clicked, this, &OrvantoCueGUI::browse_target);
    connect(btn_tick_all, &QPushButton::clicked, this, [this] { cue_canvas->set_all(true); });
    connect(btn_untick_all, &QPushButton::clicked, this, [this] { cue_canvas->set_all(false); });
    link_label->on_activated([this] { _open_help_link(); });
    connect(btn_save, &QPushButton::clicked, this, &OrvantoCueGUI::save_selected_cues);
    // Guarded here, because _undo_last_save has no guard of its own, while save_selected_cues and
    // _load bring theirs.
    connect(undo_save_button, &QPushButton::clicked, this,
            [this] { _guarded([this] { _undo_last_save(); }); });
    // Goes through close() and so through closeEvent, which asks about unsaved work; quitting the
    // application directly would skip that question.
    connect(btn_quit, &QPushButton::clicked, this, &QWidget::close);

    // A show file dropped on a path row opens as that side, as if chosen with its "...".
    desktop::take_drops({lbl_source_file, ent_source_path, btn_browse_source},
                        desktop::DropKind::File,
                        [this](const QString& path) { open_source(path); });
    desktop::take_drops({lbl_target_file, ent_target_path, btn_browse_target},
                        desktop::DropKind::File,
                        [this](const QString& path) { open_target(path); });
    // These texts go into the target show, and a file dropped on a line edit could otherwise leave
    // its address there as text.
    for (QLineEdit* entry : {ent_target_show_name, ent_target_show_id, ent_target_show_desc}) {
        desktop::refuse_dropped_files(entry);
    }

    // Tab goes through the controls in reading order: row by row, left to right.
    desktop::set_tab_order({
        ent_source_path,
        btn_browse_source,
        opt_lang,
        ent_target_path,
        btn_browse_target,
        cue_canvas,
        btn_tick_all,
        btn_untick_all,
        ent_target_show_name,
        ent_target_show_id,
        ent_target_show_desc,
        log_text,
        chk_backup,
        btn_save,
        undo_save_button,
        btn_quit,
        link_label,
    });

    _build_keys();
}

// Gives each action the platform's standard key and a Ctrl key beside it, since Qt has no standard
// key for some actions on some platforms (none for Quit on Windows). Open stands for the source
// show; the target has no key of its own.
void OrvantoCueGUI::_build_keys() {
    desktop::add_shortcut(*this, QKeySequence::Open, Qt::CTRL | Qt::Key_O,
                          [this] { browse_source(); });
    desktop::add_shortcut(*this, QKeySequence::Save, Qt::CTRL | Qt::Key_S, [this] {
        // The shortcut does not go through the button, so it has to ask for the button's state
        // itself. Otherwise Ctrl+S would start a save without two valid shows.
        if (btn_save->isEnabled()) {
            save_selected_cues();
        }
    });
    desktop::add_shortcut(*this, QKeySequence::Quit, Qt::CTRL | Qt::Key_Q, [this] { close(); });
}

// A code that is_language_code turns down leaves the window as it is. The switch goes through the
// chooser, which holds the functions that load the language, redraw the window and store the code.
void OrvantoCueGUI::set_language(const QString& code) {
    const std::string wanted = utf8(code);
    if (is_language_code(wanted)) {
        opt_lang->switch_to(wanted);
    }
}

// Derives everything from language and session, so it can be called again after any change of
// either. Besides the texts it sets whether Save is enabled and Undo is shown. It leaves the cue
// list, the paths and the target's entries alone, so what the user typed survives a change of
// language.
void OrvantoCueGUI::_set_texts() {
    const WindowTexts texts = window_texts(language, session);
    setWindowTitle(qs(texts.title));

    lbl_source_file->setText(qs(texts.source_file));
    lbl_target_file->setText(qs(texts.target_file));
    hint_label->setText(qs(texts.hint));

    // Qt takes an "&" in the titles of group boxes and on buttons as the mark of a shortcut
    // letter, so an "&" meant as text has to be kept from that.
    frame_cues->setTitle(without_mnemonic(qs(texts.cues_frame)));
    frame_target_meta->setTitle(without_mnemonic(qs(texts.target_frame)));
    frame_log->setTitle(without_mnemonic(qs(texts.log_frame)));
    btn_tick_all->setText(without_mnemonic(qs(texts.tick_all)));
    btn_untick_all->setText(without_mnemonic(qs(texts.untick_all)));

    lbl_source_show_name->setText(qs(texts.source_name));
    lbl_source_show_id->setText(qs(texts.source_id));

    lbl_target_show_name->setText(qs(texts.target_name));
    lbl_target_show_id->setText(qs(texts.target_id));
    lbl_target_show_desc->setText(qs(texts.target_description));

    chk_backup->setText(without_mnemonic(qs(texts.make_backup)));
    btn_save->setText(without_mnemonic(qs(texts.save)));
    // A load that fails on either side disables the save here, since _show_side ends in this
    // method.
    btn_save->setEnabled(session.both_valid());
    undo_save_button->setText(without_mnemonic(qs(texts.undo_save)));
    // The button is there exactly while the session has a save to take back.
    undo_save_button->setVisible(session.last_save().has_value());
    btn_quit->setText(without_mnemonic(qs(texts.quit)));

    lbl_lang->setText(qs(texts.language));
    link_label->setText(qs(texts.help_link));
    lbl_credit->setText(qs(texts.credit));

    // Last, because the names are read back from the labels set above.
    _set_accessible_names(texts);
}

// What assistive tools read for controls that show no text of their own: the label or frame
// title in front of them. Buttons, check boxes, labels and frames are read by their own texts.
void OrvantoCueGUI::_set_accessible_names(const WindowTexts& texts) {
    ent_source_path->setAccessibleName(lbl_source_file->text());
    // The button itself shows just "...", which is the same for both rows, so it is read by its
    // row's label.
    btn_browse_source->setAccessibleName(lbl_source_file->text());
    ent_target_path->setAccessibleName(lbl_target_file->text());
    btn_browse_target->setAccessibleName(lbl_target_file->text());
    opt_lang->setAccessibleName(lbl_lang->text());
    // Taken from texts and not from the frame's title, which went through without_mnemonic.
    cue_canvas->setAccessibleName(qs(texts.cues_frame));
    ent_target_show_name->setAccessibleName(lbl_target_show_name->text());
    ent_target_show_id->setAccessibleName(lbl_target_show_id->text());
    ent_target_show_desc->setAccessibleName(lbl_target_show_desc->text());
    log_text->setAccessibleName(qs(texts.log_frame));
}

// For a newly loaded source: ticks set for the show before must not pass to cues that happen to
// stand in the same rows.
void OrvantoCueGUI::populate_cue_list() {
    _list_cues(false);
}

// Fills the list from the session. Without a valid source the rows come back empty and there is no
// notice, so set_rows empties the list; with keep_ticks the rows get new texts instead.
void OrvantoCueGUI::_list_cues(bool keep_ticks) {
    const CueListTexts cues = cue_list_texts(language.table, session);
    // Handled before the ticks, as a source without cues has no rows that could carry any.
    if (cues.notice) {
        cue_canvas->set_notice(qs(*cues.notice));
    } else if (keep_ticks) {
        // Fits just while the rows still stand for the same cues, which holds for a change of
        // language but not after a load.
        desktop::relabel_rows(*cue_canvas, desktop::qs_list(cues.rows));
    } else {
        cue_canvas->set_rows(desktop::qs_list(cues.rows));
    }
}

void OrvantoCueGUI::_open_help_link() {
    desktop::open_help(dialogs, this, program_folder,
                       desktop::qs_texts(text_source(language.table)));
}

void OrvantoCueGUI::browse_source() {
    // An empty path means that no file was chosen; the entry and the loaded show then stay as they
    // are.
    if (const QString path = _choose_show(Side::Source); !path.isEmpty()) {
        open_source(path);
    }
}

void OrvantoCueGUI::browse_target() {
    if (const QString path = _choose_show(Side::Target); !path.isEmpty()) {
        open_target(path);
    }
}

// Makes the texts anew for each opening, so the chooser follows the current language.
QString OrvantoCueGUI::_choose_show(Side side) {
    const ChooserTexts texts = chooser_texts(language.table, side);
    return dialogs.open_file(this, qs(texts.title), desktop::file_filters(texts.filters));
}

void OrvantoCueGUI::open_source(const QString& path) {
    ent_source_path->setText(path);
    load_source_show(path);
}

// Sets the entry along with the load, because _save_form reads the target's path from the entry.
// load_target_show alone would leave the path of another file there.
void OrvantoCueGUI::open_target(const QString& path) {
    ent_target_path->setText(path);
    load_target_show(path);
}

void OrvantoCueGUI::load_source_show(const QString& path) {
    _load(Side::Source, path);
}

void OrvantoCueGUI::load_target_show(const QString& path) {
    _load(Side::Target, path);
}

// The way of a load on either side: log that it starts, let the session read the file, tell the
// outcome, then draw the side from the session. A file that can't be used takes the same way, with
// the outcome saying so.
void OrvantoCueGUI::_load(Side side, const QString& path) {
    const bool loaded = _guarded([&] {
        // Logged before the file is read, so the log names the file even if the load doesn't get
        // to its end.
        log_text->add_line(loading_line(language.table, side, utf8(path)));
        const LoadOutcome outcome = session.load(side, desktop::path_of(path));
        _tell(load_told(language.table, side, session, outcome));
        _show_side(side);
    });
    // Memory ran out somewhere between reading and drawing, so the session may hold a show the
    // window doesn't display. Dropping that side and drawing it again brings the two together; a
    // source then reads as a failed load.
    if (!loaded) {
        session.forget(side);
        _show_side(side);
    }
}

// Draws one side after a load or a forget. The target's entries are overwritten with the session's
// texts, so anything typed there is replaced.
void OrvantoCueGUI::_show_side(Side side) {
    if (side == Side::Source) {
        populate_cue_list();
    } else {
        const TargetEntries& entries = session.entry_texts();
        ent_target_show_name->setText(qs(entries.name));
        ent_target_show_id->setText(qs(entries.id));
        ent_target_show_desc->setText(qs(entries.description));
    }
    // Also needed for the target side, since Save depends on both shows.
    _set_texts();
}

// Called by the button, by Ctrl+S and by the question on closing. It returns nothing, so
// _may_close has to find out for itself whether the work was saved.
void OrvantoCueGUI::save_selected_cues() {
    // The session changes nothing on a failure; the log says how far the save got.
    _guarded([this] { _save(); });
}

// Reads the controls as they are at this moment. The save and the question on closing both use it,
// so they judge the same ticks, entries, path and backup choice.
SaveForm OrvantoCueGUI::_save_form() const {
    return {cue_canvas->ticked_rows(),
            {utf8(ent_target_show_name->text()), utf8(ent_target_show_id->text()),
             utf8(ent_target_show_desc->text())},
            utf8(ent_target_path->text()),
            chk_backup->isChecked()};
}

// Plans first and writes last: a refusal or an unanswered question ends the save before the
// session has changed anything.
void OrvantoCueGUI::_save() {
    const SavePlan plan = plan_save(language.table, session, _save_form());
    if (plan.refused) {
        _show(*plan.refused);
        return;
    }
    // Asked one after another in the plan's order; the first no ends the save, and the questions
    // after it don't appear.
    for (const Message& question : plan.questions) {
        if (!_show(question)) {
            return;
        }
    }
    const SaveOutcome outcome = session.save(plan.request);
    // Before the outcome is told, so the undo button is already in place when a box opens.
    _set_texts();
    _tell(save_told(language.table, plan.request.ticked, outcome));
}

// Reached by the Quit button, by Ctrl+Q and by the window's own close control. An ignored event
// keeps the window open.
void OrvantoCueGUI::closeEvent(QCloseEvent* event) {
    if (!_may_close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Asks just when closing would lose something. If the user picks Save and then says no to one of
// the save's questions, _save returns early, closing_loses_work is still true, and the window
// stays open.
bool OrvantoCueGUI::_may_close() {
    if (!closing_loses_work(session, _save_form())) {
        return true;
    }
    const Message question = unsaved_work_question(language.table);
    switch (dialogs.ask_save_discard_cancel(this, qs(question.title), qs(question.text))) {
        case desktop::CloseChoice::Save:
            save_selected_cues();
            // A save that failed or was declined keeps the window open with the work in it.
            return !closing_loses_work(session, _save_form());
        case desktop::CloseChoice::Discard:
            return true;
        case desktop::CloseChoice::Cancel:
            // Goes on to the false below, so the window stays open and nothing is saved.
            break;
    }
    return false;
}

// Takes back the last save once the user agrees, then brings the window in line with the file.
// Without a last save it does nothing.
void OrvantoCueGUI::_undo_last_save() {
    // A copy, so the file's path stays usable whatever the session keeps after the undo.
    const std::optional<LastSave> last = session.last_save();
    if (!last) {
        return;
    }
    const QString path = desktop::path_qs(last->file);
    // The question is told whether the file has changed on disk since the save, because its
    // wording can depend on that. A no leaves the file and the session as they are.
    if (!_show(
            undo_save_question(language.table, utf8(path), session.last_save_changed_on_disk()))) {
        return;
    }
    const UndoTold told = undo_told(language.table, session.undo_last_save());
    // Logged before the reload, so the lines of the undo stand above those of the load that
    // follows from it.
    log_text->add_lines(told.log);
    if (told.reload_target) {
        // The window loads what the file holds now, and sets its texts with it.
        open_target(path);
    } else {
        // open_target ends in _set_texts through _show_side; without a reload the call is made
        // here, so that the undo button matches the session.
        _set_texts();
    }
    // Last, so the window behind the box already shows the state the box speaks of.
    _show(told.box);
}

}  // namespace showsplicer

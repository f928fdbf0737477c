#include "orvanto_cue_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <limits>
#include <new>

#include "desktop/app_setup.h"
#include "desktop/check_list.h"
#include "desktop/dialogs.h"
#include "desktop/file_drop.h"
#include "desktop/help_link.h"
#include "desktop/screen_fit.h"
#include "desktop/shortcuts.h"
#include "desktop/wheel_guard.h"
#include "desktop/window_kit.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/restore.h"
#include "showsplicer/core/save_form.h"
#include "showsplicer/core/save_text.h"
#include "showsplicer/core/show.h"

#ifndef ORV_VERSION
#define ORV_VERSION "dev"
#endif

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
    CharWidthLineEdit(int chars, QWidget* parent) : QLineEdit(parent), chars_(chars) {
        setMaxLength(std::numeric_limits<int>::max());
    }

    QSize sizeHint() const override {
        QSize hint = QLineEdit::sizeHint();
        const QFontMetrics fm = fontMetrics();
        // Qt sizes a line edit for 17 'x'; keep its frame and margins, change the text width.
        const int frame = hint.width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        hint.setWidth(chars_ * fm.horizontalAdvance(QLatin1Char('0')) + frame);
        return hint;
    }

  private:
    int chars_;
};

void set_text_colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void show_box(desktop::Dialogs& dialogs, QWidget* parent, const showsplicer::Box& box) {
    const QString title = qs(box.title);
    const QString text = qs(box.text);
    switch (box.kind) {
        case showsplicer::Box::Kind::Information:
            dialogs.information(parent, title, text);
            break;
        case showsplicer::Box::Kind::Warning:
            dialogs.warning(parent, title, text);
            break;
        case showsplicer::Box::Kind::Error:
            dialogs.error(parent, title, text);
            break;
    }
}

}  // namespace

OrvantoCueGUI::OrvantoCueGUI(const showdoc::SettingsPlaces& places, desktop::Dialogs& dialog_seam,
                             const showdoc::Clock& clock,
                             const std::optional<std::string>& start_lang, QWidget* parent)
    : QWidget(parent),
      dialogs(dialog_seam),
      program_folder(desktop::path_qs(places.program_dir)),
      settings(places),
      session(clock) {
    // 1. Language tables and the start language.
    lang_files = showsplicer::lang_files(places.program_dir);
    languages = showsplicer::load_languages(lang_files);
    current_lang = showsplicer::start_language(start_lang ? start_lang : _load_last_language());
    for (const auto& language : languages) {
        if (language.code == current_lang) {
            tr = language.table;
        }
    }
    desktop::install_qt_translations(qs(current_lang));

    setWindowIcon(desktop::program_icon(QStringLiteral("showsplicer")));
    // 2. The initial state is set by the members' initialisers: nothing loaded.
    // 3. Controls.
    _build_widgets();
    // 4. Texts.
    apply_translations();
    // The natural size of the contents, even beyond 2/3 of the screen; the first show makes it
    // smaller where the screen is.
    resize(sizeHint());
    desktop::fit_on_first_show(*this);
}

QString OrvantoCueGUI::t(std::string_view key, const showdoc::Args& values) const {
    return qs(showsplicer::t(tr, key, values));
}

std::optional<std::string> OrvantoCueGUI::_load_last_language() const {
    return showsplicer::load_last_language(settings);
}

void OrvantoCueGUI::_save_last_language() const {
    showsplicer::save_last_language(settings, current_lang);
}

void OrvantoCueGUI::_build_widgets() {
    setObjectName(QStringLiteral("OrvantoCueGUI"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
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
    opt_lang = new QComboBox(this);
    opt_lang->setObjectName(QStringLiteral("opt_lang"));
    for (const auto& language : languages) {
        opt_lang->addItem(qs(language.code));
    }
    opt_lang->setCurrentText(qs(current_lang));
    desktop::ignore_wheel(opt_lang);  // a wheel turn must not switch and save the language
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
    cue_list->set_height_hint(10 * (cue_list->fontMetrics().height() + 8) +
                              2 * cue_list->frameWidth());
    cue_canvas = cue_list;
    cue_canvas->setObjectName(QStringLiteral("cue_canvas"));
    cue_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cue_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    auto* log_area = new desktop::HeightHint<QPlainTextEdit>(frame_log);
    log_text = log_area;
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setReadOnly(true);
    log_text->setTabChangesFocus(true);
    log_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_text->setWordWrapMode(QTextOption::WordWrap);
    log_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    log_area->set_height_hint(desktop::text_lines_height(*log_text, 8));
    log_text->setMinimumHeight(desktop::text_lines_height(*log_text, 3));
    log_layout->addWidget(log_text);
    bottom->addWidget(frame_log, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(5);
    chk_backup = new QCheckBox(this);
    chk_backup->setObjectName(QStringLiteral("chk_backup"));
    chk_backup->setChecked(true);
    buttons->addWidget(chk_backup);
    btn_save = new QPushButton(this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    btn_save->setEnabled(false);
    // Shown beside the save after a save that made a backup.
    undo_save_button = new QPushButton(this);
    undo_save_button->setObjectName(QStringLiteral("undo_save_button"));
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
    connect(opt_lang, &QComboBox::textActivated, this, &OrvantoCueGUI::set_language);
    connect(btn_tick_all, &QPushButton::clicked, this, [this] { cue_canvas->set_all(true); });
    connect(btn_untick_all, &QPushButton::clicked, this, [this] { cue_canvas->set_all(false); });
    connect(link_label, &desktop::HelpLink::activated, this, &OrvantoCueGUI::on_help_link_clicked);
    connect(btn_save, &QPushButton::clicked, this, &OrvantoCueGUI::save_selected_cues);
    connect(undo_save_button, &QPushButton::clicked, this, &OrvantoCueGUI::undo_last_save);
    connect(btn_quit, &QPushButton::clicked, this, &QWidget::close);

    // A show file dropped on a path row opens as that side, as if chosen with its "...".
    desktop::take_drops({lbl_source_file, ent_source_path, btn_browse_source},
                        desktop::DropKind::File,
                        [this](const QString& path) { open_source(path); });
    desktop::take_drops({lbl_target_file, ent_target_path, btn_browse_target},
                        desktop::DropKind::File,
                        [this](const QString& path) { open_target(path); });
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

void OrvantoCueGUI::_build_keys() {
    desktop::add_shortcut(*this, QKeySequence::Open, Qt::CTRL | Qt::Key_O,
                          [this] { browse_source(); });
    desktop::add_shortcut(*this, QKeySequence::Save, Qt::CTRL | Qt::Key_S, [this] {
        if (btn_save->isEnabled()) {
            save_selected_cues();
        }
    });
    desktop::add_shortcut(*this, QKeySequence::Quit, Qt::CTRL | Qt::Key_Q, [this] { close(); });
}

void OrvantoCueGUI::set_language(const QString& code) {
    const std::string wanted = utf8(code);
    for (const auto& language : languages) {
        if (language.code != wanted) {
            continue;
        }
        current_lang = language.code;
        tr = language.table;
        opt_lang->setCurrentText(code);
        desktop::install_qt_translations(code);
        apply_translations();
        _save_last_language();
        return;
    }
}

void OrvantoCueGUI::apply_translations() {
    setWindowTitle(t("app_title"));

    lbl_source_file->setText(t("label_source_show_json"));
    lbl_target_file->setText(t("label_target_show_json"));
    hint_label->setText(t("hint_under_paths"));

    frame_cues->setTitle(without_mnemonic(t("frame_cues_title")));
    frame_target_meta->setTitle(without_mnemonic(t("frame_target_meta_title")));
    frame_log->setTitle(without_mnemonic(t("frame_log_title")));
    btn_tick_all->setText(without_mnemonic(t("button_tick_all")));
    btn_untick_all->setText(without_mnemonic(t("button_untick_all")));

    _set_source_labels();

    lbl_target_show_name->setText(t("target_show_name_label"));
    lbl_target_show_id->setText(t("target_show_id_label"));
    lbl_target_show_desc->setText(t("target_show_desc_label"));

    chk_backup->setText(without_mnemonic(t("make_backup")));
    btn_save->setText(without_mnemonic(t("button_save")));
    undo_save_button->setText(without_mnemonic(t("undo_save_button")));
    btn_quit->setText(without_mnemonic(t("button_quit")));

    lbl_lang->setText(qs(showsplicer::language_label(tr, current_lang)));
    link_label->setText(t("help_link_label"));
    lbl_credit->setText(t("footer_credit", {{"version", ORV_VERSION}}));

    _relist_cues();
    _set_accessible_names();
}

// What assistive tools read for controls that show no text of their own: the label or frame
// title in front of them. Buttons, check boxes, labels and frames are read by their own texts.
void OrvantoCueGUI::_set_accessible_names() {
    ent_source_path->setAccessibleName(lbl_source_file->text());
    btn_browse_source->setAccessibleName(lbl_source_file->text());
    ent_target_path->setAccessibleName(lbl_target_file->text());
    btn_browse_target->setAccessibleName(lbl_target_file->text());
    opt_lang->setAccessibleName(lbl_lang->text());
    cue_canvas->setAccessibleName(t("frame_cues_title"));
    ent_target_show_name->setAccessibleName(lbl_target_show_name->text());
    ent_target_show_id->setAccessibleName(lbl_target_show_id->text());
    ent_target_show_desc->setAccessibleName(lbl_target_show_desc->text());
    log_text->setAccessibleName(t("frame_log_title"));
}

// The loaded source's name and ID in the current language; the not-loaded texts without one.
void OrvantoCueGUI::_set_source_labels() {
    if (!session.source_valid()) {
        lbl_source_show_name->setText(t("source_show_name_not_loaded"));
        lbl_source_show_id->setText(t("source_show_id_not_loaded"));
        return;
    }
    const showsplicer::ShowTexts texts = showsplicer::show_texts(tr);
    source_show_name = showsplicer::source_show_name(session.source_show(), texts);
    source_show_id = showsplicer::source_show_id(session.source_show(), texts);
    lbl_source_show_name->setText(t("source_show_name_label") + QLatin1Char(' ') +
                                  qs(source_show_name));
    lbl_source_show_id->setText(t("source_show_id_label") + QLatin1Char(' ') + qs(source_show_id));
}

// The cue list in the current language, with the same ticks and scrolled as before.
void OrvantoCueGUI::_relist_cues() {
    if (!session.source_valid()) {
        return;
    }
    const std::vector<int> ticked = cue_canvas->ticked_rows();
    const int scrolled = cue_scrollbar->value();
    populate_cue_list();
    for (const int row : ticked) {
        cue_canvas->set_ticked(row, true);
    }
    cue_scrollbar->setValue(scrolled);
}

void OrvantoCueGUI::on_help_link_clicked() {
    desktop::open_help_address(dialogs, t("help_link_url"), program_folder);
}

void OrvantoCueGUI::_log(const QString& text, int line_feeds) {
    log_text->moveCursor(QTextCursor::End);
    log_text->insertPlainText(text + QString(line_feeds, QLatin1Char('\n')));
    log_text->moveCursor(QTextCursor::End);
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

void OrvantoCueGUI::_error(const QString& text) {
    dialogs.error(this, t("msg_error_source_load_title"), text);
}

void OrvantoCueGUI::browse_source() {
    const QString path = dialogs.open_file(
        this, _chooser_title("dialog_open_source_title", "label_source_show_json"),
        _show_filters());
    if (!path.isEmpty()) {
        open_source(path);
    }
}

void OrvantoCueGUI::browse_target() {
    const QString path = dialogs.open_file(
        this, _chooser_title("dialog_open_target_title", "label_target_show_json"),
        _show_filters());
    if (!path.isEmpty()) {
        open_target(path);
    }
}

// The file chooser's own title; a language file made before it had one titles the chooser with
// the row's label, as it always did.
QString OrvantoCueGUI::_chooser_title(std::string_view title_key, std::string_view row_key) const {
    return t(tr.contains(title_key) ? title_key : row_key);
}

QList<desktop::FileFilter> OrvantoCueGUI::_show_filters() const {
    return {{t("filter_json_files"), QStringLiteral("*.json")},
            {t("filter_all_files"), QStringLiteral("*.*")}};
}

void OrvantoCueGUI::open_source(const QString& path) {
    ent_source_path->setText(path);
    load_source_show(path);
}

void OrvantoCueGUI::open_target(const QString& path) {
    ent_target_path->setText(path);
    load_target_show(path);
}

void OrvantoCueGUI::_reset_source(std::string_view name_key, std::string_view id_key) {
    source_show_name.clear();
    source_show_id.clear();
    lbl_source_show_name->setText(t(name_key));
    lbl_source_show_id->setText(t(id_key));
    clear_cue_list();
    update_save_button_state();
}

void OrvantoCueGUI::load_source_show(const QString& path) {
    try {
        _load_source(path);
    } catch (const std::bad_alloc&) {
        session.forget_source();
        _error(t("msg_error_out_of_memory"));
        _reset_source("source_show_name_error", "source_show_id_error");
    }
}

// Logs that the show at path is being loaded as side, loads it, and shows the error box when
// that failed.
showsplicer::LoadOutcome OrvantoCueGUI::_load_logged(showsplicer::Side side, const QString& path) {
    _log(qs(showsplicer::loading_line(tr, side, utf8(path))));
    const std::filesystem::path file = desktop::path_of(path);
    const showsplicer::LoadOutcome loaded =
        side == showsplicer::Side::Source ? session.load_source(file) : session.load_target(file);
    if (!loaded.ok()) {
        show_box(dialogs, this, showsplicer::load_failure_box(tr, side, loaded));
    }
    return loaded;
}

void OrvantoCueGUI::_load_source(const QString& path) {
    const auto loaded = _load_logged(showsplicer::Side::Source, path);
    if (!loaded.ok()) {
        if (loaded.problem == showsplicer::LoadProblem::NotAShow) {
            _reset_source("source_show_name_invalid", "source_show_id_invalid");
        } else {
            _reset_source("source_show_name_error", "source_show_id_error");
        }
        return;
    }

    _set_source_labels();

    _log(qs(showsplicer::source_loaded_line(tr, source_show_name, source_show_id,
                                            session.source_cues().size())),
         2);
    populate_cue_list();
    update_save_button_state();
}

void OrvantoCueGUI::_reset_target() {
    ent_target_show_name->clear();
    ent_target_show_id->clear();
    ent_target_show_desc->clear();
    update_save_button_state();
    _update_undo_button();
}

void OrvantoCueGUI::load_target_show(const QString& path) {
    try {
        _load_target(path);
    } catch (const std::bad_alloc&) {
        session.forget_target();
        _error(t("msg_error_out_of_memory"));
        _reset_target();
    }
}

void OrvantoCueGUI::_load_target(const QString& path) {
    if (!_load_logged(showsplicer::Side::Target, path).ok()) {
        _reset_target();
        return;
    }

    const showsplicer::TargetEntries& entries = session.entry_texts();
    ent_target_show_name->setText(qs(entries.name));
    ent_target_show_id->setText(qs(entries.id));
    ent_target_show_desc->setText(qs(entries.description));
    _log(qs(showsplicer::target_loaded_line(tr, entries)), 2);
    update_save_button_state();
    _update_undo_button();
}

void OrvantoCueGUI::clear_cue_list() {
    cue_canvas->clear();
}

void OrvantoCueGUI::populate_cue_list() {
    const showdoc::Array& cues = session.source_cues();
    if (cues.empty()) {
        cue_canvas->set_notice(t("no_cues_in_source"));
        return;
    }
    const showsplicer::ShowTexts texts = showsplicer::show_texts(tr);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(cues.size()));
    for (std::size_t i = 0; i < cues.size(); ++i) {
        lines << qs(showsplicer::cue_line(i, cues[i], texts));
    }
    cue_canvas->set_rows(lines);
}

void OrvantoCueGUI::update_save_button_state() {
    btn_save->setEnabled(session.source_valid() && session.target_valid());
}

// Asks the questions a save of request needs (No by default); true when each was answered yes,
// and the request then replaces the output only in the state the questions were about.
bool OrvantoCueGUI::_confirm_save(showsplicer::SaveRequest& request, const std::string& shown) {
    const showsplicer::SaveQuestions questions = session.save_questions(request.output);
    for (const showsplicer::Question& question :
         showsplicer::save_questions_text(tr, questions, shown)) {
        if (!dialogs.ask_yes_no(this, qs(question.title), qs(question.text), desktop::Answer::No)) {
            return false;
        }
    }
    request.expected = questions.output_state;
    return true;
}

void OrvantoCueGUI::save_selected_cues() {
    try {
        _save();
    } catch (const std::bad_alloc&) {
        // The session changes nothing on a failure; the log says how far the save got.
        _error(t("msg_error_out_of_memory"));
    }
}

void OrvantoCueGUI::_save() {
    const showsplicer::SaveForm form = {
        cue_canvas->ticked_rows(),
        {utf8(ent_target_show_name->text()), utf8(ent_target_show_id->text()),
         utf8(ent_target_show_desc->text())},
        utf8(ent_target_path->text()),
        chk_backup->isChecked()};
    const showsplicer::SaveMissing missing = showsplicer::save_missing(session, form);
    if (missing != showsplicer::SaveMissing::None) {
        show_box(dialogs, this, showsplicer::save_missing_box(tr, missing));
        return;
    }
    showsplicer::SaveRequest request = showsplicer::save_request(session, form);
    if (!_confirm_save(request, showsplicer::output_text(form))) {
        return;
    }
    const showsplicer::SaveOutcome outcome = session.save(request);
    _log(qs(showsplicer::save_log_text(tr, request.ticked, outcome)), 0);
    _update_undo_button();
    show_box(dialogs, this, showsplicer::save_box(tr, outcome));
}

void OrvantoCueGUI::_update_undo_button() {
    undo_save_button->setVisible(session.last_save().has_value());
}

void OrvantoCueGUI::undo_last_save() {
    try {
        _undo_last_save();
    } catch (const std::bad_alloc&) {
        _error(t("msg_error_out_of_memory"));
    }
    _update_undo_button();
}

void OrvantoCueGUI::_undo_last_save() {
    const std::optional<showsplicer::LastSave> last = session.last_save();
    if (!last) {
        return;
    }
    const QString path = desktop::path_qs(last->file);
    const showsplicer::Question question =
        showsplicer::undo_save_question(tr, utf8(path), session.last_save_changed_on_disk());
    if (!dialogs.ask_yes_no(this, qs(question.title), qs(question.text), desktop::Answer::No)) {
        return;
    }
    const showdoc::RestoreFileOutcome outcome = session.undo_last_save();
    for (const std::string& line : showsplicer::undo_save_log_lines(tr, outcome)) {
        _log(qs(line));
    }
    if (outcome.result == showdoc::RestoreFileResult::Restored) {
        // An empty line, then the window loads what the file holds now.
        _log(QString());
        open_target(path);
    }
    show_box(dialogs, this, showsplicer::undo_save_box(tr, outcome));
}

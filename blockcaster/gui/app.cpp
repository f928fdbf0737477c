#include "app.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

#include "backups_dialog.h"
#include "blockcaster/core/backups_list.h"
#include "blockcaster/core/engine.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/source.h"
#include "blockcaster/core/undo.h"
#include "blockcaster/core/window_text.h"
#include "desktop/app_setup.h"
#include "desktop/check_list.h"
#include "desktop/dialogs.h"
#include "desktop/help_link.h"
#include "desktop/language_chooser.h"
#include "desktop/log_view.h"
#include "desktop/message.h"
#include "desktop/run_bridge.h"
#include "desktop/shortcuts.h"
#include "desktop/wheel_binding.h"
#include "desktop/wheel_guard.h"
#include "desktop/window_fit.h"
#include "desktop/window_kit.h"
#include "showdoc/backups.h"
#include "showdoc/restore.h"

namespace blockcaster {

namespace {

// The icon of a file's result in the target list.
desktop::RowIcon result_icon(RowLook look) {
    switch (look) {
        case RowLook::WouldChange:
            return desktop::RowIcon::Information;
        case RowLook::Written:
            return desktop::RowIcon::Success;
        case RowLook::NoCueList:
            return desktop::RowIcon::Warning;
        case RowLook::Failed:
            break;
    }
    return desktop::RowIcon::Error;
}

constexpr int kOuterSpace = 8;  // around every section
constexpr int kInnerSpace = 6;  // between a section's border and its contents
constexpr int kListLines = 10;  // cue list height
constexpr int kPreviewLines = 22;
constexpr int kLogLines = 6;
// On a screen too small for the natural size, the preview and the lists give up height down to
// these, before the log does.
constexpr int kLeastListLines = 3;
constexpr int kLeastPreviewLines = 4;
constexpr int kLeastLogLines = 3;
constexpr int kFilesCanvasHeight = 300;
constexpr int kSourceLineWrap = 440;

using desktop::font_or_system;
using desktop::HeightHint;
using desktop::plain_label;
using desktop::qs;
using desktop::text_lines_height;
using desktop::without_mnemonic;

// How the window writes dates, times and sizes in its language ("1.8 GB", "1,8 GB").
LocalForms local_forms(std::string_view language) {
    const QLocale locale = desktop::window_locale(language);
    return {[locale](const showdoc::LocalTime& time) {
                return desktop::utf8(desktop::date_time_text(time, locale));
            },
            [locale](std::uintmax_t bytes) {
                return desktop::utf8(locale.formattedDataSize(static_cast<qint64>(bytes), 1,
                                                              QLocale::DataSizeTraditionalFormat));
            }};
}

// The radio buttons of groups 1 to 4 at the end of row, named prefix1 to prefix4, in a button
// group named name of parent; group 4 is chosen.
QButtonGroup* group_buttons(QWidget* parent, QHBoxLayout* row, const char* name,
                            const char* prefix) {
    auto* buttons = new QButtonGroup(parent);
    buttons->setObjectName(QString::fromLatin1(name));
    for (int g = 1; g <= 4; ++g) {
        auto* radio = new QRadioButton(QString::number(g), parent);
        radio->setObjectName(QString::fromLatin1(prefix) + QString::number(g));
        buttons->addButton(radio, g);
        row->addWidget(radio);
    }
    row->addStretch(1);
    buttons->button(4)->setChecked(true);
    return buttons;
}

QGroupBox* section(QWidget* parent, const char* name) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

App::App(showdoc::SettingsPlaces places, desktop::Dialogs& dialogs, const showdoc::Clock& clock,
         Lang initial_lang, QWidget* parent)
    : QWidget(parent),
      places_(std::move(places)),
      dialogs_(dialogs),
      clock_(clock),
      lang(std::move(initial_lang)) {
    setObjectName(QStringLiteral("App"));
    setWindowIcon(desktop::program_icon(QStringLiteral("blockcaster")));
    run_bridge_ = new desktop::RunBridge(*this, dialogs_);
    _build_ui();
    _set_texts();
    _set_enabled(false);
    // The natural size of the contents; the first show makes it smaller where the screen is.
    resize(sizeHint().expandedTo(minimumSize()));
    desktop::fit_on_first_show(*this);
}

App::~App() = default;

// ----------------------------------------------------------------------------------------------
// Layout

// Builds the controls without their texts; _set_texts sets every text.
void App::_build_ui() {
    // Small enough for a laptop's screen at 125 % with the window's frame and a panel.
    setMinimumSize(desktop::kLeastRoom.width, desktop::kLeastRoom.height);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kOuterSpace, kOuterSpace, kOuterSpace, kOuterSpace);
    grid->setHorizontalSpacing(2 * kOuterSpace);
    grid->setVerticalSpacing(kOuterSpace);

    grid->addWidget(_build_top_bar(), 0, 0, 1, 2);
    grid->addWidget(_build_source_frame(), 1, 0);
    grid->addWidget(_build_preview_frame(), 1, 1);
    grid->addWidget(_build_target_frame(), 2, 0, 1, 2);
    grid->addWidget(_build_log_frame(), 3, 0, 1, 2);
    grid->addWidget(_build_footer(), 4, 0, 1, 2);

    // Two columns of equal weight that share the width equally whatever their contents want.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (QWidget* half : {static_cast<QWidget*>(lf_src), static_cast<QWidget*>(lf_prev)}) {
        QSizePolicy policy = half->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        half->setSizePolicy(policy);
    }
    // Only the log takes extra height.
    for (int row = 0; row < 5; ++row) {
        grid->setRowStretch(row, row == 3 ? 1 : 0);
    }

    // A wheel turn anywhere scrolls the file list too; over the language chooser it never
    // switches the language.
    desktop::scroll_on_every_wheel_turn(*this, *files_canvas);
    desktop::ignore_wheel(cmb_lang);
    desktop::take_file_or_folder_drops(
        this, [this](const QString& path, desktop::DropKind kind) { _take_drop(path, kind); });
    _set_tab_order();
    _build_keys();
}

// Tab goes through the controls in reading order: the top bar, the source show, the preview,
// the target shows (the column of groups and buttons, then the folder and its files), the log
// and the help link. Of each group's radio buttons Tab stops at the chosen one; the arrow keys
// move between them.
void App::_set_tab_order() {
    QList<QWidget*> order = {cmb_lang, btn_load_source, lst_cues};
    for (QAbstractButton* radio : var_source_group->buttons()) {
        order << radio;
    }
    order << txt_preview;
    for (QAbstractButton* radio : var_target_group->buttons()) {
        order << radio;
    }
    order << chk_backup << btn_all_on << btn_all_off << btn_check << btn_apply << btn_folder
          << backups_button << ent_folder << files_canvas << txt_log << lbl_help;
    desktop::set_tab_order(order);
    // Tab would stop at a group's first button; only the chosen one takes it.
    desktop::tab_to_chosen(*var_source_group);
    desktop::tab_to_chosen(*var_target_group);
}

void App::_build_keys() {
    desktop::add_shortcut(*this, QKeySequence::Open, Qt::CTRL | Qt::Key_O,
                          [this] { load_source(); });
    desktop::add_shortcut(*this, QKeySequence::Quit, Qt::CTRL | Qt::Key_Q, [this] { close(); });
}

QWidget* App::_build_top_bar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kInnerSpace);

    lbl_lang = plain_label(bar, "lbl_lang");

    cmb_lang = new desktop::LanguageChooser(
        bar, lang.code,
        {[this](const std::string& code) {
             lang = load_lang(places_.program_dir, chosen_language(code));
         },
         [this] {
             _set_texts();
             refresh_preview();
         },
         [this](const std::string&) { write_config_lang(places_, lang.code); }});
    cmb_lang->setObjectName(QStringLiteral("cmb_lang"));
    cmb_lang->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmb_lang->setMinimumContentsLength(5);
    // Assistive tools on Linux read a chooser by the label it is the buddy of.
    lbl_lang->setBuddy(cmb_lang);

    row->addWidget(lbl_lang);
    row->addWidget(cmb_lang);
    row->addStretch(1);
    return bar;
}

QGroupBox* App::_build_source_frame() {
    lf_src = section(this, "lf_src");
    auto* grid = new QGridLayout(lf_src);
    grid->setContentsMargins(kInnerSpace, kInnerSpace, kInnerSpace, kInnerSpace);
    grid->setSpacing(kInnerSpace);

    btn_load_source = new QPushButton(lf_src);
    btn_load_source->setObjectName(QStringLiteral("btn_load_source"));
    connect(btn_load_source, &QPushButton::clicked, this, &App::load_source);

    lbl_source = plain_label(lf_src, "lbl_source");
    lbl_source->setWordWrap(true);
    lbl_source->setMaximumWidth(kSourceLineWrap);
    lbl_source->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_source->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Wrapped at 440 pixels (or the column's width when narrower), held at the left.
    auto* source_row = new QHBoxLayout();
    source_row->setContentsMargins(0, 0, 0, 0);
    source_row->addWidget(lbl_source, 1);
    source_row->addStretch(0);

    auto* list = new HeightHint<QListWidget>(lf_src);
    lst_cues = list;
    lst_cues->setObjectName(QStringLiteral("lst_cues"));
    lst_cues->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_cues->setUniformItemSizes(true);
    QPalette palette = lst_cues->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    lst_cues->setPalette(palette);
    {
        const QFontMetrics metrics(lst_cues->font());
        const int frame = lst_cues->frameWidth() * 2 + 4;
        list->set_height_hint(metrics.height() * kListLines + frame);
        lst_cues->setMinimumHeight(metrics.height() * kLeastListLines + frame);
    }
    connect(lst_cues, &QListWidget::itemSelectionChanged, this, &App::on_source_cue_selected);

    auto* groups = new QHBoxLayout();
    groups->setSpacing(4);
    lbl_source_group = plain_label(lf_src, "lbl_source_group");
    groups->addWidget(lbl_source_group);
    groups->addSpacing(kInnerSpace - 4);
    var_source_group = group_buttons(lf_src, groups, "var_source_group", "rb_source_group_");
    // However the choice was made: a click, the keyboard or an assistive tool.
    connect(var_source_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            _clear_results();
            refresh_preview();
        }
    });

    grid->addWidget(btn_load_source, 0, 0);
    grid->addLayout(source_row, 1, 0);
    grid->addWidget(lst_cues, 2, 0);
    grid->addLayout(groups, 3, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    return lf_src;
}

QGroupBox* App::_build_preview_frame() {
    lf_prev = section(this, "lf_prev");
    auto* box = new QVBoxLayout(lf_prev);
    box->setContentsMargins(kInnerSpace, kInnerSpace, kInnerSpace, kInnerSpace);

    auto* preview = new HeightHint<QPlainTextEdit>(lf_prev);
    txt_preview = preview;
    txt_preview->setObjectName(QStringLiteral("txt_preview"));
    txt_preview->setReadOnly(true);
    txt_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txt_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_preview->setTabChangesFocus(true);
    txt_preview->setFont(
        font_or_system(QStringLiteral("Courier New"), 10, QFontDatabase::FixedFont));
    const int preview_scroll_bar = txt_preview->horizontalScrollBar()->sizeHint().height();
    preview->set_height_hint(text_lines_height(*txt_preview, kPreviewLines) + preview_scroll_bar);
    txt_preview->setMinimumHeight(text_lines_height(*txt_preview, kLeastPreviewLines) +
                                  preview_scroll_bar);
    box->addWidget(txt_preview);
    return lf_prev;
}

QGroupBox* App::_build_target_frame() {
    lf_tgt = section(this, "lf_tgt");
    auto* grid = new QGridLayout(lf_tgt);
    grid->setContentsMargins(kInnerSpace, kInnerSpace, kInnerSpace, kInnerSpace);
    grid->setHorizontalSpacing(kInnerSpace);
    grid->setVerticalSpacing(kInnerSpace);

    // Column 0: target group, backup, selection buttons and the apply button.
    auto* stack = new QVBoxLayout();
    stack->setSpacing(0);
    lbl_target_group = plain_label(lf_tgt, "lbl_target_group");
    stack->addWidget(lbl_target_group);
    // The four groups in one row, as the source's are: the column stays low.
    auto* target_groups = new QHBoxLayout();
    target_groups->setSpacing(kInnerSpace);
    var_target_group = group_buttons(lf_tgt, target_groups, "var_target_group", "rb_target_group_");
    stack->addLayout(target_groups);
    connect(var_target_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            _clear_results();
        }
    });

    chk_backup = new QCheckBox(lf_tgt);
    chk_backup->setObjectName(QStringLiteral("chk_backup"));
    chk_backup->setChecked(true);
    stack->addSpacing(8);
    stack->addWidget(chk_backup);

    auto* separator = new QFrame(lf_tgt);
    separator->setObjectName(QStringLiteral("sep_target"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    stack->addSpacing(10);
    stack->addWidget(separator);
    stack->addSpacing(10);

    btn_all_on = new QPushButton(lf_tgt);
    btn_all_on->setObjectName(QStringLiteral("btn_all_on"));
    connect(btn_all_on, &QPushButton::clicked, this, [this] { files_canvas->set_all(true); });
    btn_all_off = new QPushButton(lf_tgt);
    btn_all_off->setObjectName(QStringLiteral("btn_all_off"));
    connect(btn_all_off, &QPushButton::clicked, this, [this] { files_canvas->set_all(false); });
    btn_apply = new QPushButton(lf_tgt);
    btn_apply->setObjectName(QStringLiteral("btn_apply"));
    connect(btn_apply, &QPushButton::clicked, this, &App::apply_changes);
    // The dry run beside the run, first in reading order.
    btn_check = new QPushButton(lf_tgt);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    connect(btn_check, &QPushButton::clicked, this, &App::check_changes);
    auto* run_buttons = new QHBoxLayout();
    run_buttons->setSpacing(kInnerSpace);
    run_buttons->addWidget(btn_check, 1);
    run_buttons->addWidget(btn_apply, 1);
    stack->addWidget(btn_all_on);
    stack->addSpacing(6);
    stack->addWidget(btn_all_off);
    stack->addSpacing(14);
    stack->addLayout(run_buttons);
    stack->addStretch(1);

    // Column 1: folder button, folder line and the scrollable file list.
    btn_folder = new QPushButton(lf_tgt);
    btn_folder->setObjectName(QStringLiteral("btn_folder"));
    connect(btn_folder, &QPushButton::clicked, this, &App::choose_folder);
    // The runs whose backups lie in the chosen folder, beside its button.
    backups_button = new QPushButton(lf_tgt);
    backups_button->setObjectName(QStringLiteral("backups_button"));
    backups_button->setEnabled(false);
    connect(backups_button, &QPushButton::clicked, this, &App::show_backups);
    auto* folder_buttons = new QHBoxLayout();
    folder_buttons->setSpacing(kInnerSpace);
    folder_buttons->addStretch(1);
    folder_buttons->addWidget(btn_folder);
    folder_buttons->addWidget(backups_button);

    ent_folder = new QLineEdit(lf_tgt);
    ent_folder->setObjectName(QStringLiteral("ent_folder"));
    ent_folder->setReadOnly(true);

    // The file list: one row with a tick box per file. Its viewport is the frame that holds the
    // rows (files_frame), its scroll bar files_scroll; one scroll step is one row.
    auto* canvas = new HeightHint<desktop::CheckList>(lf_tgt);
    files_canvas = canvas;
    files_canvas->setObjectName(QStringLiteral("files_canvas"));
    files_canvas->viewport()->setObjectName(QStringLiteral("files_frame"));
    files_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    files_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas->set_height_hint(kFilesCanvasHeight);
    files_scroll = files_canvas->scroll_bar();
    files_scroll->setObjectName(QStringLiteral("files_scroll"));
    lbl_no_files = files_canvas->notice();
    lbl_no_files->setObjectName(QStringLiteral("lbl_no_files"));

    grid->addLayout(stack, 0, 0, 3, 1);
    grid->addLayout(folder_buttons, 0, 1);
    grid->addWidget(ent_folder, 1, 1);
    grid->addWidget(files_canvas, 2, 1);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return lf_tgt;
}

QGroupBox* App::_build_log_frame() {
    lf_log = section(this, "lf_log");
    auto* box = new QVBoxLayout(lf_log);
    box->setContentsMargins(kInnerSpace, kInnerSpace, kInnerSpace, kInnerSpace);

    txt_log = new desktop::LogView(lf_log);
    txt_log->setObjectName(QStringLiteral("txt_log"));
    txt_log->setFont(font_or_system(QStringLiteral("Segoe UI"), 10, QFontDatabase::GeneralFont));
    txt_log->set_height_in_lines(kLogLines, kLeastLogLines);
    // Each line with the time it was logged.
    txt_log->set_stamp(
        [this](const std::string& line) { return stamped_log_line(clock_.now(), line); });
    box->addWidget(txt_log);
    return lf_log;
}

QWidget* App::_build_footer() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kInnerSpace);

    lbl_footer = plain_label(footer, "lbl_footer");
    lbl_help = new desktop::HelpLink(footer);
    lbl_help->setObjectName(QStringLiteral("lbl_help"));
    lbl_help->on_activated([this] { _open_help_link(); });

    row->addWidget(lbl_footer, 1);
    row->addWidget(lbl_help, 0);
    return footer;
}

// ----------------------------------------------------------------------------------------------
// Window state

void App::_set_enabled(bool on) {
    for (QWidget* control : {static_cast<QWidget*>(lst_cues), static_cast<QWidget*>(btn_all_on),
                             static_cast<QWidget*>(btn_all_off), static_cast<QWidget*>(btn_apply),
                             static_cast<QWidget*>(btn_check)}) {
        control->setEnabled(on);
    }
}

bool App::_show(const Message& message) {
    return desktop::show(dialogs_, this, message);
}

void App::_error(const std::string& text) {
    _show(error_box(lang, text));
}

bool App::_guarded(const std::function<void()>& action) {
    return desktop::guard_memory(
        dialogs_, this, [this] { return out_of_memory_box(lang); }, action);
}

void App::_set_texts(Rows rows) {
    const WindowTexts texts = window_texts(lang, session_);
    setWindowTitle(qs(texts.title));
    lf_src->setTitle(without_mnemonic(qs(texts.source_frame)));
    btn_load_source->setText(without_mnemonic(qs(texts.load_source)));
    lbl_source->setText(qs(texts.source_line));
    lf_prev->setTitle(without_mnemonic(qs(texts.preview_frame)));
    lf_tgt->setTitle(without_mnemonic(qs(texts.target_frame)));
    lf_log->setTitle(without_mnemonic(qs(texts.log_frame)));
    ent_folder->setText(qs(texts.folder_line));
    chk_backup->setText(without_mnemonic(qs(texts.make_backup)));
    btn_folder->setText(without_mnemonic(qs(texts.choose_folder)));
    backups_button->setText(without_mnemonic(qs(texts.backups)));
    btn_all_on->setText(without_mnemonic(qs(texts.select_all)));
    btn_all_off->setText(without_mnemonic(qs(texts.select_none)));
    btn_apply->setText(without_mnemonic(qs(texts.apply)));
    btn_check->setText(without_mnemonic(qs(texts.check)));
    lbl_lang->setText(qs(texts.language));
    lbl_footer->setText(qs(texts.footer));
    lbl_help->setText(qs(texts.help_link));
    lbl_source_group->setText(qs(texts.source_group));
    lbl_target_group->setText(qs(texts.target_group));
    // A folder opened gets its rows, with their texts, or the notice of a folder without show
    // files; otherwise the rows keep their ticks and the notice is set anew.
    if (rows == Rows::Anew && !texts.files.notice) {
        files_canvas->set_rows(desktop::qs_list(row_texts(texts.files)));
    } else if (texts.files.notice && (rows == Rows::Anew || files_canvas->has_notice())) {
        files_canvas->set_notice(qs(*texts.files.notice));
    }
    // Each row's text and result (none after the results are cleared); a row as it is stays.
    for (std::size_t row = 0; row < texts.files.rows.size(); ++row) {
        _set_row(static_cast<int>(row), texts.files.rows[row]);
    }

    // What assistive tools read for the controls that show no text of their own: the caption or
    // frame title they belong to. Buttons, check boxes, labels and frames are read by their texts.
    cmb_lang->setAccessibleName(qs(texts.language));
    lst_cues->setAccessibleName(qs(texts.source_frame));
    txt_preview->setAccessibleName(qs(texts.preview_frame));
    ent_folder->setAccessibleName(qs(texts.target_frame));
    files_canvas->setAccessibleName(qs(texts.target_frame));
    txt_log->setAccessibleName(qs(texts.log_frame));
    for (int g = 1; g <= 4; ++g) {
        const auto i = static_cast<std::size_t>(g - 1);
        var_source_group->button(g)->setAccessibleName(qs(texts.source_group_buttons[i]));
        var_target_group->button(g)->setAccessibleName(qs(texts.target_group_buttons[i]));
    }
}

void App::_set_row(int row, const TargetRowTexts& texts) {
    files_canvas->set_row_text(row, qs(texts.text));
    if (texts.result) {
        files_canvas->set_row_status(row, {result_icon(texts.result->look), qs(texts.result->text),
                                           qs(texts.result->reason)});
    } else {
        files_canvas->set_row_status(row, {});
    }
}

void App::_open_help_link() {
    desktop::open_help(dialogs_, this, desktop::path_qs(places_.program_dir),
                       desktop::qs_texts(text_source(lang)));
}

// ----------------------------------------------------------------------------------------------
// Events: dropped files and the share of height

// One show file dropped anywhere on the window loads as the source, one folder becomes the target
// folder, as if chosen with their buttons; anything else was refused before it got here.
void App::_take_drop(const QString& path, desktop::DropKind kind) {
    if (kind == desktop::DropKind::File) {
        open_source(path);
    } else {
        open_target_folder(path);
    }
}

// A window shorter than its natural height takes the height from the preview and the two lists
// first: the log keeps its natural height as long as they can give up enough, and only below that
// gives up height too, down to its least.
void App::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    constexpr int kLogRow = 3;
    desktop::keep_row_height(*static_cast<QGridLayout*>(layout()), kLogRow, *lf_log, height());
}

// ----------------------------------------------------------------------------------------------
// Source show and preview

void App::load_source() {
    const FileChooserTexts texts = source_chooser_texts(lang);
    const QString chosen =
        dialogs_.open_file(this, qs(texts.title), desktop::file_filters(texts.filters));
    if (!chosen.isEmpty()) {
        open_source(chosen);
    }
}

void App::open_source(const QString& chosen) {
    // Running out of memory, like any failure, leaves the source loaded earlier, with its list,
    // selection and preview.
    _guarded([&] {
        _show_opened(open_source_in(session_, lang, desktop::path_of(chosen)),
                     [this] { _show_source(); });
    });
}

void App::_show_opened(const OpenedTexts& told, const std::function<void()>& show) {
    if (told.error) {
        _error(*told.error);
        return;
    }
    show();
    txt_log->add_line(told.log_line);
}

void App::_show_source() {
    {
        const QSignalBlocker quiet(lst_cues);
        lst_cues->setEnabled(true);
        lst_cues->clear();
        lst_cues->addItems(desktop::qs_list(cue_lines(session_)));
        lst_cues->clearSelection();
        lst_cues->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    _set_texts();
    refresh_preview();
    _set_enabled(true);
}

void App::on_source_cue_selected() {
    const QList<QListWidgetItem*> selected = lst_cues->selectedItems();
    const int row = selected.isEmpty() ? -1 : lst_cues->row(selected.front());
    session_.choose_cue(row >= 0 ? std::optional(static_cast<std::size_t>(row)) : std::nullopt);
    _set_texts();
    refresh_preview();
}

void App::refresh_preview() {
    txt_preview->setPlainText(qs(preview_text(lang, session_.source_cues(), session_.chosen_cue(),
                                              var_source_group->checkedId())));
}

// ----------------------------------------------------------------------------------------------
// Target folder, file list and the propagation run

void App::choose_folder() {
    const QString chosen = dialogs_.choose_folder(this, qs(folder_chooser_title(lang)));
    if (!chosen.isEmpty()) {
        open_target_folder(chosen);
    }
}

void App::open_target_folder(const QString& chosen) {
    const bool done = _guarded([&] {
        // A path that is no folder (only the command line gives one) or a folder that can't be
        // listed leaves the folder and its list chosen before.
        _show_opened(open_folder_in(session_, lang, desktop::path_of(chosen)),
                     [this] { _show_folder(); });
    });
    if (!done) {
        session_.forget_folder();
        _show_folder();
    }
}

void App::_show_folder() {
    backups_button->setEnabled(session_.folder() != nullptr);
    _set_texts(Rows::Anew);
}

// Only the rows' results go (a click on a cue, a group, a run's start): every text stays.
void App::_clear_results() {
    session_.clear_results();
    files_canvas->clear_statuses();
}

void App::apply_changes() {
    _start_run(false);
}

void App::check_changes() {
    _start_run(true);
}

// The run behind both buttons, after its preconditions (an error box names the first that fails)
// and, for a run, its question.
void App::_start_run(bool dry_run) {
    if (run_in_progress()) {
        return;
    }
    const RunForm form{files_canvas->ticked_rows(),
                       var_source_group->checkedId(),
                       var_target_group->checkedId(),
                       chk_backup->isChecked(),
                       dry_run,
                       run_workers_};
    RunStart start = run_start(lang, session_, form);
    if (!start.run) {
        _error(start.missing);
    } else if (!start.question || _show(*start.question)) {
        _run(std::move(*start.run));
    }
}

template <class Outcome>
App::BatchEnd App::_batch(QWidget* parent, BatchKind kind, const std::vector<std::string>& names,
                          const BatchJob<Outcome>& job,
                          const std::function<std::vector<std::string>(const Outcome&)>& lines,
                          const std::function<RunEndTexts()>& end_texts) {
    _clear_results();
    const ProgressTexts texts = progress_texts(lang, kind);
    desktop::RunDisplay display;
    display.progress_title = qs(texts.title);
    display.stop_text = qs(texts.stop);
    display.close_title = qs(texts.close_title);
    display.close_text = qs(texts.close_text);
    desktop::set_items(display, names);
    const desktop::RunEnd end = run_bridge_->run<Outcome>(
        display, job, [&](const Outcome& outcome) { txt_log->add_lines(lines(outcome)); });
    BatchEnd ended;
    ended.texts = end_texts();
    txt_log->add_lines(ended.texts.log_lines);
    ended.close_window = end.close_window;
    if (!end.close_window && end.failure) {
        desktop::show(dialogs_, parent, error_box(lang, run_failure_text(lang, end.failure)));
        ended.failed = true;
    }
    return ended;
}

// The engine works on threads of its own while this one goes on handling events
// (desktop::RunBridge): the progress dialog moves, Stop and closing the window are heard, and each
// outcome is logged as it comes, in list order.
void App::_run(PreparedRun run) {
    RunResult ran;
    const BatchEnd end = _batch<FileOutcome>(
        this, run.request.dry_run ? BatchKind::Check : BatchKind::Run,
        file_names(run.request.files),
        [&](const std::atomic<bool>& stop,
            const desktop::RunBridge::Deliver<FileOutcome>& deliver) {
            ran = run_propagation(run.request, run.block.root(), clock_, stop, deliver);
        },
        [&](const FileOutcome& outcome) {
            // Its row shows it as it comes.
            if (const std::optional<int> row = session_.keep_result(run, outcome)) {
                _set_row(*row, target_row_texts(lang, session_, static_cast<std::size_t>(*row)));
            }
            return outcome_lines(lang, outcome);
        },
        [&] { return run_end_texts(lang, ran, run.folder); });
    if (end.close_window) {
        close();
        return;
    }
    if (end.failed) {
        return;
    }
    std::optional<UndoOffer> undo = undo_offer(lang, ran, run.folder);
    if (!undo) {
        _show(end.texts.summary);
    } else if (desktop::show(dialogs_, this, end.texts.summary,
                             {qs(undo->button), QStringLiteral("undo_run_button")}) &&
               _show(undo->question) && _restore(std::move(undo->request), this)) {
        close();
    }
}

// The restore behind the undo of a run and the backups dialog, run as a run is.
bool App::_restore(showdoc::RestoreRequest request, QWidget* parent) {
    const showdoc::Restore restore(std::move(request), showdoc::backup_stamp(clock_.now()));
    showdoc::BatchReport report;
    const BatchEnd end = _batch<showdoc::RestoreFileOutcome>(
        parent, BatchKind::Restore, file_names(restore.request().files),
        [&](const std::atomic<bool>& stop,
            const desktop::RunBridge::Deliver<showdoc::RestoreFileOutcome>& deliver) {
            report = restore.run(run_workers_, stop, deliver);
        },
        [this](const showdoc::RestoreFileOutcome& outcome) {
            return std::vector<std::string>{showdoc::restore_line(text_source(lang), outcome)};
        },
        [&] { return showdoc::restore_end_texts(text_source(lang), report); });
    if (!end.close_window && !end.failed) {
        desktop::show(dialogs_, parent, end.texts.summary);
    }
    return end.close_window;
}

void App::show_backups() {
    if (session_.folder() == nullptr || run_in_progress()) {
        return;
    }
    BackupsList backups(session_, lang, local_forms(lang.code));
    BackupsDialog dialog(this, backups_dialog_texts(lang, backups.folder()));
    // The folder's runs, newest first; an error box when the folder can't be listed.
    const auto list_runs = [&] {
        if (const std::optional<std::string> problem = backups.list()) {
            _error(*problem);
            return false;
        }
        dialog.set_rows(desktop::qs_list(backups.rows()));
        return true;
    };
    if (!list_runs()) {
        return;
    }
    bool close_window = false;
    dialog.on_restore([&](int row) {
        std::optional<BackupsList::RestoreChoice> chosen = backups.restore_choice(row);
        if (chosen && chosen->refused) {
            desktop::show(dialogs_, &dialog, *chosen->refused);
            return;
        }
        if (!chosen || !desktop::show(dialogs_, &dialog, chosen->question)) {
            return;
        }
        dialog.set_busy(true);
        close_window = _restore(std::move(chosen->request), &dialog);
        dialog.set_busy(false);
        if (close_window) {
            dialog.reject();
            return;
        }
        // The restore's own backups are the newest run now.
        list_runs();
    });
    dialog.on_delete([&](const std::vector<int>& chosen) {
        if (!desktop::show(dialogs_, &dialog, backups.delete_question(chosen))) {
            return;
        }
        const DeletedRunsTexts told = backups.delete_chosen(chosen);
        txt_log->add_lines(told.log_lines);
        if (told.failure_box) {
            _show(*told.failure_box);
        }
        list_runs();
    });
    dialogs_.open_dialog(dialog);
    if (close_window) {
        close();
    }
}

bool App::run_in_progress() const {
    return run_bridge_->running();
}

void App::set_run_workers(unsigned workers) {
    run_workers_ = workers;
}

}  // namespace blockcaster

/*
 * Implements the program's dialogs with Qt: message and question boxes, file choosers, a progress
 * dialog and the opening of help addresses. The make_ functions build a box without running it,
 * and the QtDialogs methods run it and turn the pressed button into a result. Help takes a longer
 * path: open_help reads the address from the window's texts, open_help_address tries it as a web
 * address and then as a local page, and a failure comes back as a warning naming the place.
 */
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "desktop/dialogs.h"
#include "desktop/help_link.h"
#include "desktop/window_kit.h"
#include "showdoc/text.h"

namespace desktop {

namespace {

void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    // The temporary box lives until the end of this statement, so through the whole of exec().
    make_message_box(parent, icon, title, text)->exec();
}

// A window-modal dialog with a label, a bar and a Stop button. A stop doesn't close it: it stays,
// its button disabled, until the run has finished the items in progress and destroys it, so that
// the window can't start anything else meanwhile. Shown once the run has taken show_after_ms.
class QtProgress final : public QDialog, public Progress {
  public:
    QtProgress(QWidget* parent, const QString& title, const QString& stop_text, int total,
               int show_after_ms)
        : QDialog(parent), total_(total) {
        setObjectName(QStringLiteral("progress_dialog"));
        setWindowTitle(title);
        setWindowModality(Qt::WindowModal);
        auto* box = new QVBoxLayout(this);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("progress_label"));
        label_->setTextFormat(Qt::PlainText);  // file names are shown as they are
        label_->setMinimumWidth(320);
        bar_ = new QProgressBar(this);
        bar_->setObjectName(QStringLiteral("progress_bar"));
        bar_->setRange(0, total);
        bar_->setValue(0);
        stop_button_ = new QPushButton(stop_text, this);
        stop_button_->setObjectName(QStringLiteral("btn_stop"));
        // An auto-default button would become the dialog's default, and Return would then stop the
        // run.
        stop_button_->setAutoDefault(false);
        connect(stop_button_, &QPushButton::clicked, this, [this] { request_stop(); });
        box->addWidget(label_);
        box->addWidget(bar_);
        box->addWidget(stop_button_, 0, Qt::AlignRight);
        update(0, QString());
        // The timer is tied to this dialog: if the run ends and destroys it first, the call is
        // dropped and nothing flashes up.
        QTimer::singleShot(show_after_ms, this, [this] { show(); });
    }

    void update(int done, const QString& current) override {
        // All three values go in with one arg call, so a "%1" inside a file name isn't taken for a
        // placeholder. With 3 of 10 done and a.txt current, the label reads "3 / 10" above
        // "a.txt".
        label_->setText(QStringLiteral("%1 / %2\n%3")
                            .arg(QString::number(done), QString::number(total_), current));
        bar_->setValue(done);
    }

    // Has to be set before the user can press Stop, as request_stop calls only what is stored at
    // that moment.
    void on_stop(std::function<void()> stop) override { stop_ = std::move(stop); }

  protected:
    // The base version would hide the dialog while the run is still going.
    void reject() override { request_stop(); }  // Escape
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the dialog open, so closing it counts as pressing Stop.
        event->ignore();
        request_stop();
    }

  private:
    void request_stop() {
        if (stopping_) {
            return;
        }
        // Set before the callback runs and not reset, so Stop, Escape and closing together call it
        // once at most.
        stopping_ = true;
        stop_button_->setEnabled(false);
        if (stop_) {
            stop_();
        }
    }

    int total_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    std::function<void()> stop_;
    bool stopping_ = false;
};

}  // namespace

QString QtDialogs::open_file(QWidget* parent, const QString& title,
                             const QList<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) {
        // Qt expects entries such as "Text (*.txt)" joined by ";;". The path that comes back is
        // empty when the user cancels.
        parts << QStringLiteral("%1 (%2)").arg(f.name, f.pattern);
    }
    return QFileDialog::getOpenFileName(parent, title, QString(), parts.join(QStringLiteral(";;")));
}

QString QtDialogs::choose_folder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Critical, title, text);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Warning, title, text);
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Information, title, text);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                           Answer default_answer, QuestionStyle style) {
    // Any result but Yes counts as no, including Escape, which the box maps to No.
    return make_question_box(parent, title, text, default_answer, style)->exec() ==
           QMessageBox::Yes;
}

CloseChoice QtDialogs::ask_save_discard_cancel(QWidget* parent, const QString& title,
                                               const QString& text) {
    switch (make_close_question_box(parent, title, text)->exec()) {
        case QMessageBox::Save:
            return CloseChoice::Save;
        case QMessageBox::Discard:
            return CloseChoice::Discard;
        // Also reached by Escape and the box's close button, so leaving the question undecided
        // discards nothing.
        default:
            return CloseChoice::Cancel;
    }
}

bool QtDialogs::message_with_action(QWidget* parent, BoxKind kind, const QString& title,
                                    const QString& text, const BoxAction& action) {
    QPushButton* action_button = nullptr;
    const auto box = make_action_box(parent, kind, title, text, action, &action_button);
    box->exec();
    // The button belongs to the box, so the comparison has to happen while the box is still alive.
    return box->clickedButton() == action_button;
}

void QtDialogs::open_dialog(QDialog& dialog) {
    dialog.exec();
}

bool QtDialogs::open_url(const QString& url) {
    // Strict mode makes a malformed address invalid instead of letting Qt correct it.
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

std::unique_ptr<Progress> QtDialogs::start_progress(QWidget* parent, const QString& title,
                                                    const QString& stop_text, int total,
                                                    int show_after_ms) {
    // The caller owns the dialog, and destroying it is what takes it off the screen.
    return std::make_unique<QtProgress>(parent, title, stop_text, total, show_after_ms);
}

// The box has a Qt parent as well as this owner, so it must be released before the parent is
// destroyed, or both would delete it. The same holds for the other make_ functions.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
    // Texts may contain names or paths; with automatic detection, Qt could read some of them as
    // markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> make_action_box(QWidget* parent, BoxKind kind, const QString& title,
                                             const QString& text, const BoxAction& action,
                                             QPushButton** action_button) {
    const QMessageBox::Icon icon = kind == BoxKind::Error     ? QMessageBox::Critical
                                   : kind == BoxKind::Warning ? QMessageBox::Warning
                                                              : QMessageBox::Information;
    auto box = make_message_box(parent, icon, title, text);
    QPushButton* button = box->addButton(action.text, QMessageBox::ActionRole);
    button->setObjectName(action.name);
    button->setAutoDefault(false);
    // Return and Escape both mean OK, so neither triggers the action by accident.
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // The caller may pass null when it doesn't need to know which button was pressed.
    if (action_button != nullptr)
        *action_button = button;
    return box;
}

std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text, Answer default_answer,
                                               QuestionStyle style) {
    const QMessageBox::Icon icon =
        style == QuestionStyle::Warning ? QMessageBox::Warning : QMessageBox::Question;
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Yes | QMessageBox::No,
                                             parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(default_answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Independent of the default: even when Return means yes, Escape means no.
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QMessageBox> make_close_question_box(QWidget* parent, const QString& title,
                                                     const QString& text) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, title, text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setTextFormat(Qt::PlainText);
    // Return saves and Escape cancels, so neither of the quick keys loses changes.
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

QList<FileFilter> file_filters(const std::vector<std::pair<std::string, std::string>>& filters) {
    QList<FileFilter> made;
    for (const auto& [name, pattern] : filters)
        made.push_back({qs(name), qs(pattern)});
    return made;
}

// The host is required as well as the scheme: "http:page.html" parses but names no server, so it
// is refused, as are "mailto:" addresses and local file URLs.
bool is_web_address(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

// A text from a language file or a path as it goes into a box: no control character can break
// its line or hide what follows.
QString shown(const QString& text) {
    return QString::fromStdString(showdoc::escape_controls(text.toStdString()));
}

}  // namespace

// The trimmed address is used throughout, for the tests, the opening and the report. When opening
// succeeds, the result carries no place; otherwise it names the one that failed, with control
// characters escaped for display.
HelpOpening open_help_address(Dialogs& dialogs, const QString& address,
                              const QString& program_dir) {
    using Outcome = HelpOpening::Outcome;
    const QString trimmed = address.trimmed();
    if (is_web_address(trimmed)) {
        if (dialogs.open_url(trimmed)) {
            return {};
        }
        return {Outcome::NoBrowser, shown(trimmed)};
    }
    // Empty for a missing page and for an address that isn't allowed; both are reported as not
    // found.
    const QString page = help_page_url(program_dir, trimmed);
    if (page.isEmpty()) {
        // Where a relative path would have led; anything else as it was given.
        const bool relative = is_plain_relative_path(trimmed) && !program_dir.isEmpty();
        // With the program in "/opt/app", the address "docs/./a.html" is reported as
        // "/opt/app/docs/a.html" in the system's separators.
        const QString named =
            relative
                ? QDir::toNativeSeparators(QDir::cleanPath(QDir(program_dir).filePath(trimmed)))
                : trimmed;
        return {Outcome::NotFound, shown(named)};
    }
    if (dialogs.open_url(page)) {
        return {};
    }
    // The page is a percent-encoded URL here; going back through toLocalFile shows a space as a
    // space, not as "%20".
    return {Outcome::NoBrowser, shown(QDir::toNativeSeparators(QUrl(page).toLocalFile()))};
}

void open_help(Dialogs& dialogs, QWidget* parent, const QString& program_dir,
               const WindowText& text) {
    // The address is itself looked up as a text, so it comes from the same source as the labels.
    const HelpOpening opening = open_help_address(dialogs, text("help_link_url", {}), program_dir);
    if (opening.outcome == HelpOpening::Outcome::Opened) {
        return;
    }
    // Opened has returned above, which leaves two outcomes: the page or site was found but
    // couldn't be opened, or there was no such page.
    const char* key =
        opening.outcome == HelpOpening::Outcome::NoBrowser ? "help_no_browser" : "help_not_found";
    dialogs.warning(parent, text("help_link_label", {}),
                    text(key, {{"path", opening.where.toStdString()}}));
}

}  // namespace desktop

// The one seam through which both programs reach native dialogs and the web browser.
// The programs get a Dialogs object injected; tests pass a FakeDialogs that answers from a script.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "showdoc/text.h"

class QDialog;
class QPushButton;
class QWidget;

namespace desktop {

// The answer of a yes/no question, and the one that Enter gives.
enum class Answer { Yes, No };

// The answer to closing with unsaved work: save it first, close without it, or stay.
enum class CloseChoice { Save, Discard, Cancel };

// How a yes/no question looks: a plain question, or a warning before a step that can't be undone.
enum class QuestionStyle { Question, Warning };

// The kinds of message box with an OK button.
enum class BoxKind { Information, Warning, Error };

// A button that a message box offers beside OK, such as "Undo this run".
struct BoxAction {
    QString text;
    QString name;  // its object name
};

struct FileFilter {
    QString name;     // "JSON files"
    QString pattern;  // "*.json"
};

// Filters from names and patterns in UTF-8, in order.
QList<FileFilter> file_filters(const std::vector<std::pair<std::string, std::string>>& filters);

// Feedback for a long batch run that keeps the window responsive: the run works elsewhere and the
// window reports to this object as items finish. Created by Dialogs::start_progress; destroyed
// when the run has ended.
class Progress {
  public:
    virtual ~Progress() = default;
    // Shows that `done` of the total items are finished and names the item the run waits for next
    // (empty when none is left).
    virtual void update(int done, const QString& current) = 0;
    // stop is called once, on the window's thread, when the user asks to stop: the Stop button,
    // Escape or the dialog's close button. The dialog stays, its button disabled, until the run
    // has finished the items in progress and this object is destroyed.
    virtual void on_stop(std::function<void()> stop) = 0;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // File-open chooser. Returns the chosen path, or an empty string when cancelled.
    virtual QString open_file(QWidget* parent, const QString& title,
                              const QList<FileFilter>& filters) = 0;
    // Folder chooser. Returns the chosen folder, or an empty string when cancelled.
    virtual QString choose_folder(QWidget* parent, const QString& title) = 0;

    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/no question in the style's look; true for yes. Enter gives default_answer; Escape and
    // closing the box answer no.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                            Answer default_answer, QuestionStyle style) = 0;
    // The question before closing with unsaved work, with Save, Discard and Cancel. Enter saves;
    // Escape and closing the box cancel.
    virtual CloseChoice ask_save_discard_cancel(QWidget* parent, const QString& title,
                                                const QString& text) = 0;

    // A message box with OK and the action's button beside it; true when the user chose the
    // action. OK is the default: Enter, Escape and closing the box choose it.
    virtual bool message_with_action(QWidget* parent, BoxKind kind, const QString& title,
                                     const QString& text, const BoxAction& action) = 0;

    // Shows a dialog of the program's own, modal to its parent's window, and returns once the
    // user has closed it.
    virtual void open_dialog(QDialog& dialog) = 0;

    // Hands an address to the system's web browser. Returns false when it couldn't.
    virtual bool open_url(const QString& url) = 0;

    // Progress feedback for a batch of `total` items with a button labelled stop_text; shown,
    // modal to parent's window, once the run has taken longer than `show_after_ms`.
    virtual std::unique_ptr<Progress> start_progress(QWidget* parent, const QString& title,
                                                     const QString& stop_text, int total,
                                                     int show_after_ms) = 0;
};

// Native dialogs (QFileDialog, QMessageBox), QDesktopServices and a progress dialog.
// Message texts are always shown as plain text.
class QtDialogs : public Dialogs {
  public:
    QString open_file(QWidget* parent, const QString& title,
                      const QList<FileFilter>& filters) override;
    QString choose_folder(QWidget* parent, const QString& title) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                    Answer default_answer, QuestionStyle style) override;
    CloseChoice ask_save_discard_cancel(QWidget* parent, const QString& title,
                                        const QString& text) override;
    bool message_with_action(QWidget* parent, BoxKind kind, const QString& title,
                             const QString& text, const BoxAction& action) override;
    void open_dialog(QDialog& dialog) override;
    bool open_url(const QString& url) override;
    std::unique_ptr<Progress> start_progress(QWidget* parent, const QString& title,
                                             const QString& stop_text, int total,
                                             int show_after_ms) override;
};

// The message boxes QtDialogs shows, built but not yet shown. The text is plain text, never rich
// text. An information, warning or error box has one OK button.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text);
// A message box of the kind with OK (the default, also for Escape) and the action's button, which
// is returned through action_button.
std::unique_ptr<QMessageBox> make_action_box(QWidget* parent, BoxKind kind, const QString& title,
                                             const QString& text, const BoxAction& action,
                                             QPushButton** action_button);
// A yes/no question, with the question's icon or (QuestionStyle::Warning) the warning's: Enter
// answers default_answer, Escape answers no.
std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text, Answer default_answer,
                                               QuestionStyle style = QuestionStyle::Question);

// The question before closing with unsaved work: Save (the default), Discard, Cancel (also for
// Escape), the platform's own buttons.
std::unique_ptr<QMessageBox> make_close_question_box(QWidget* parent, const QString& title,
                                                     const QString& text);

// True for an absolute http:// or https:// address with a host; the only web addresses the
// programs hand to the browser.
bool is_web_address(const QString& url);

// What became of a help address handed on by open_help_address.
struct HelpOpening {
    enum class Outcome {
        Opened,     // handed to the browser, which took it
        NoBrowser,  // the page or the web address is there, but no browser could be started
        NotFound,   // no help page in the program's folder, or an address that is none
    };
    Outcome outcome = Outcome::Opened;
    // Where the help is, as the user reads it: the page's path in the system's form, or the web
    // address, or (not found) the path the address names; control characters escaped. Empty
    // when opened.
    QString where;
};

// Hands a help address (surrounding spaces dropped) to the browser through dialogs: a web address
// that is_web_address accepts as it is, a relative path to a help page inside program_dir (such
// as "guide/en.html") as that page's file URL (help_page_url). Anything else, such as an absolute
// path, a path out of program_dir or another scheme that could start a program, is handed on to
// nothing and is NotFound.
HelpOpening open_help_address(Dialogs& dialogs, const QString& address, const QString& program_dir);

// A window's texts: the text under key of its language table with the named fields filled.
using WindowText = std::function<QString(std::string_view key, const showdoc::Args& args)>;

// The help link of both windows: opens the address under "help_link_url" (open_help_address),
// and where the help couldn't be shown, a warning box through dialogs, titled "help_link_label",
// that says so and where the help is ("help_no_browser" or "help_not_found", with `path`), so
// that a click never fails in silence.
void open_help(Dialogs& dialogs, QWidget* parent, const QString& program_dir,
               const WindowText& text);

}  // namespace desktop

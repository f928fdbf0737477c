// A Dialogs for tests: answers from a script and records every call. Never opens a window.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "desktop/dialogs.h"

namespace desktop {

class FakeDialogs : public Dialogs {
  public:
    struct Call {
        QString kind;   // "open_file", "choose_folder", "error", "warning", "information",
                        // "ask_yes_no", "ask_save", "open_url", "progress", "dialog"
        QString title;  // dialog title (the address for open_url)
        QString text;   // message text (the stop button's text for progress)
        QList<FileFilter> filters;                            // open_file only
        std::optional<Answer> default_answer = std::nullopt;  // ask_yes_no only
        std::optional<BoxAction> action = std::nullopt;       // a message box's other button
        std::optional<QuestionStyle> style = std::nullopt;    // ask_yes_no only
    };

    // Scripted answers, used in order. An unanswered chooser returns "" (cancel); an unanswered
    // question throws, so a test never passes on a dialog it didn't expect.
    std::deque<QString> file_answers;
    std::deque<QString> folder_answers;
    std::deque<bool> yes_no_answers;
    // Questions answered by their title whenever they are asked, before the scripted answers.
    QMap<QString, bool> answers_by_title;
    std::deque<CloseChoice> close_answers;
    // Whether the user chooses a message box's action rather than OK; unanswered: OK.
    std::deque<bool> action_answers;
    // What the user does in a dialog of the program's own while it is open (it is shown, not
    // modal); it is hidden again when this returns. An unexpected dialog throws.
    std::function<void(QDialog& dialog)> on_dialog;
    bool open_url_result = true;

    // Progress: the fake presses Stop at the first update that reports at least `stop_at_done`
    // items done (negative: never). on_progress_update, when set, runs after every update is
    // recorded (and after that Stop), on the window's thread, as a user acting while the run goes.
    int stop_at_done = -1;
    std::function<void(int done)> on_progress_update;
    QStringList progress_updates;  // "done/total current" per update

    QList<Call> calls;

    QList<Call> calls_of(const QString& kind) const {
        QList<Call> out;
        for (const auto& c : calls) {
            if (c.kind == kind)
                out.push_back(c);
        }
        return out;
    }
    // The last message box (error, warning, information or ask_yes_no), or a default Call.
    Call last_box() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->kind == "error" || it->kind == "warning" || it->kind == "information" ||
                it->kind == "ask_yes_no") {
                return *it;
            }
        }
        return {};
    }

    QString open_file(QWidget*, const QString& title, const QList<FileFilter>& filters) override {
        calls.push_back({"open_file", title, {}, filters});
        return pop(file_answers);
    }
    QString choose_folder(QWidget*, const QString& title) override {
        calls.push_back({"choose_folder", title, {}, {}});
        return pop(folder_answers);
    }
    void error(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({"error", title, text, {}});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({"warning", title, text, {}});
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        calls.push_back({"information", title, text, {}});
    }
    bool ask_yes_no(QWidget*, const QString& title, const QString& text, Answer default_answer,
                    QuestionStyle style) override {
        calls.push_back({"ask_yes_no", title, text, {}, default_answer, std::nullopt, style});
        if (const auto by_title = answers_by_title.constFind(title);
            by_title != answers_by_title.constEnd()) {
            return *by_title;
        }
        if (yes_no_answers.empty()) {
            throw std::logic_error("FakeDialogs: unexpected yes/no question");
        }
        const bool answer = yes_no_answers.front();
        yes_no_answers.pop_front();
        return answer;
    }
    CloseChoice ask_save_discard_cancel(QWidget*, const QString& title,
                                        const QString& text) override {
        calls.push_back({"ask_save", title, text, {}});
        if (close_answers.empty()) {
            throw std::logic_error("FakeDialogs: unexpected question before closing");
        }
        const CloseChoice answer = close_answers.front();
        close_answers.pop_front();
        return answer;
    }
    bool message_with_action(QWidget*, BoxKind kind, const QString& title, const QString& text,
                             const BoxAction& action) override {
        static const char* const kinds[] = {"information", "warning", "error"};
        calls.push_back({QString::fromLatin1(kinds[static_cast<int>(kind)]),
                         title,
                         text,
                         {},
                         std::nullopt,
                         action});
        if (action_answers.empty())
            return false;
        const bool chosen = action_answers.front();
        action_answers.pop_front();
        return chosen;
    }
    void open_dialog(QDialog& dialog) override {
        calls.push_back({"dialog", dialog.windowTitle(), {}, {}});
        if (!on_dialog)
            throw std::logic_error("FakeDialogs: unexpected dialog");
        dialog.show();
        on_dialog(dialog);
        dialog.hide();
    }
    bool open_url(const QString& url) override {
        calls.push_back({"open_url", url, {}, {}});
        return open_url_result;
    }

    std::unique_ptr<Progress> start_progress(QWidget*, const QString& title,
                                             const QString& stop_text, int total, int) override {
        calls.push_back({"progress", title, stop_text, {}});
        return std::make_unique<FakeProgress>(*this, total);
    }

  private:
    class FakeProgress : public Progress {
      public:
        FakeProgress(FakeDialogs& owner, int total) : owner_(owner), total_(total) {}
        void update(int done, const QString& current) override {
            owner_.progress_updates
                << QStringLiteral("%1/%2 %3")
                       .arg(QString::number(done), QString::number(total_), current);
            if (!stopped_ && owner_.stop_at_done >= 0 && done >= owner_.stop_at_done) {
                stopped_ = true;
                if (stop_)
                    stop_();
            }
            if (owner_.on_progress_update)
                owner_.on_progress_update(done);
        }
        void on_stop(std::function<void()> stop) override { stop_ = std::move(stop); }

      private:
        FakeDialogs& owner_;
        int total_;
        std::function<void()> stop_;
        bool stopped_ = false;
    };

    static QString pop(std::deque<QString>& answers) {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace desktop

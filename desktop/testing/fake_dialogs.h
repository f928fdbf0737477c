// A Dialogs for tests: answers from a script and records every call. Never opens a window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

#include "desktop/dialogs.h"

namespace desktop {

class FakeDialogs : public Dialogs {
  public:
    struct Call {
        QString kind;   // "open_file", "choose_folder", "error", "warning", "information",
                        // "ask_yes_no", "open_url", "progress"
        QString title;  // dialog title (the address for open_url)
        QString text;   // message text
        QList<FileFilter> filters;                            // open_file only
        std::optional<Answer> default_answer = std::nullopt;  // ask_yes_no only
    };

    // Scripted answers, used in order. An unanswered chooser returns "" (cancel); an unanswered
    // question throws, so a test never passes on a dialog it didn't expect.
    std::deque<QString> file_answers;
    std::deque<QString> folder_answers;
    std::deque<bool> yes_no_answers;
    bool open_url_result = true;

    // Progress: the run is reported as cancelled once `cancel_after_updates` updates were made
    // (negative: never).
    int cancel_after_updates = -1;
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
    bool ask_yes_no(QWidget*, const QString& title, const QString& text,
                    Answer default_answer) override {
        calls.push_back({"ask_yes_no", title, text, {}, default_answer});
        if (yes_no_answers.empty()) {
            throw std::logic_error("FakeDialogs: unexpected yes/no question");
        }
        const bool answer = yes_no_answers.front();
        yes_no_answers.pop_front();
        return answer;
    }
    bool open_url(const QString& url) override {
        calls.push_back({"open_url", url, {}, {}});
        return open_url_result;
    }

    std::unique_ptr<Progress> start_progress(QWidget*, const QString& title, const QString&,
                                             int total, int) override {
        calls.push_back({"progress", title, {}, {}});
        return std::make_unique<FakeProgress>(*this, total);
    }

  private:
    class FakeProgress : public Progress {
      public:
        FakeProgress(FakeDialogs& owner, int total) : owner_(owner), total_(total) {}
        void update(int done, const QString& current) override {
            ++updates_;
            owner_.progress_updates
                << QStringLiteral("%1/%2 %3").arg(done).arg(total_).arg(current);
        }
        bool cancelled() override {
            return owner_.cancel_after_updates >= 0 && updates_ >= owner_.cancel_after_updates;
        }

      private:
        FakeDialogs& owner_;
        int total_;
        int updates_ = 0;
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

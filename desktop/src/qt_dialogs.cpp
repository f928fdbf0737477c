#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QUrl>

#include "desktop/dialogs.h"

namespace desktop {

namespace {

void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    make_message_box(parent, icon, title, text)->exec();
}

class QtProgress : public Progress {
  public:
    QtProgress(QWidget* parent, const QString& title, const QString& cancel_text, int total,
               int show_after_ms)
        : dialog_(title, cancel_text, 0, total, parent) {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(show_after_ms);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }

    void update(int done, const QString& current) override {
        dialog_.setLabelText(
            QStringLiteral("%1 / %2\n%3").arg(done).arg(dialog_.maximum()).arg(current));
        dialog_.setValue(done);  // also processes events once the dialog is shown
    }

    bool cancelled() override { return dialog_.wasCanceled(); }

  private:
    QProgressDialog dialog_;
};

}  // namespace

QString QtDialogs::open_file(QWidget* parent, const QString& title,
                             const QList<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) {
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
                           Answer default_answer) {
    return make_question_box(parent, title, text, default_answer)->exec() == QMessageBox::Yes;
}

bool QtDialogs::open_url(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

std::unique_ptr<Progress> QtDialogs::start_progress(QWidget* parent, const QString& title,
                                                    const QString& cancel_text, int total,
                                                    int show_after_ms) {
    return std::make_unique<QtProgress>(parent, title, cancel_text, total, show_after_ms);
}

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> make_question_box(QWidget* parent, const QString& title,
                                               const QString& text, Answer default_answer) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(default_answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool is_web_address(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool open_help_address(Dialogs& dialogs, const QString& address) {
    if (!is_web_address(address)) {
        return false;
    }
    dialogs.open_url(address.trimmed());
    return true;
}

}  // namespace desktop

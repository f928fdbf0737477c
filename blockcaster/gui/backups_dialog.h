// The backups dialog of blockcaster's window: the runs whose backups lie in the target folder, one
// row each, newest first, and the buttons to restore the chosen run and to close. The window
// fills it, decides what its Restore does, and fills it again after a restore.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace blockcaster {

class BackupsDialog : public QDialog {
  public:
    // The texts it shows, in the window's language.
    struct Texts {
        QString title;
        QString folder_line;  // above the list: which folder, newest first
        QString notice;       // instead of the list when the folder holds no backups
        QString restore;      // the Restore button
        QString close;        // the Close button
    };

    BackupsDialog(QWidget* parent, const Texts& texts);

    // One row per run, the newest first; the notice instead of an empty list. The first row is
    // chosen.
    void set_rows(const QStringList& rows);

    // Called with the chosen row when the user asks to restore it: Restore, Enter or a double
    // click on a row.
    void on_restore(std::function<void(int row)> restore) { restore_ = std::move(restore); }

    // While a restore runs, nothing in the dialog can be used, and Escape doesn't close it.
    void set_busy(bool busy);

    // Closes the dialog (Close, Escape), except while a restore runs.
    void reject() override;

  private:
    void ask_restore();
    void update_buttons();

    QLabel* folder_line_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    std::function<void(int row)> restore_;
    bool busy_ = false;
};

}  // namespace blockcaster

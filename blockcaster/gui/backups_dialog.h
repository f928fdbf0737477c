// The backups dialog of blockcaster's window: the runs whose backups lie in the target folder, one
// row each, newest first, and the buttons to restore the chosen run, to delete the backups of the
// chosen runs and to close. It opens as wide as its rows and its heading (within the screen) and
// can be resized. The window fills it with the rows of the core's list (BackupsList), which decides
// what Restore and Delete do with the chosen rows, and fills it again after either.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "blockcaster/core/window_text.h"

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace blockcaster {

class BackupsDialog : public QDialog {
  public:
    // texts: what it shows, in the window's language.
    BackupsDialog(QWidget* parent, const BackupsDialogTexts& texts);

    // One row per run, the newest first; the notice instead of an empty list. The first row is
    // chosen.
    void set_rows(const QStringList& rows);

    // Called with the chosen row when the user asks to restore it: Restore, Enter or a double
    // click on a row. Restore takes one run: it is off while more are chosen.
    void on_restore(std::function<void(int row)> restore) { restore_ = std::move(restore); }
    // Called with the chosen rows, ascending, when the user asks to delete their backups: Delete
    // (or the Delete key on the list).
    void on_delete(std::function<void(const std::vector<int>& rows)> remove) {
        remove_ = std::move(remove);
    }

    // As wide as the widest row and the heading on one line, as tall as its rows.
    QSize sizeHint() const override;

    // While a restore runs, nothing in the dialog can be used, and Escape doesn't close it.
    void set_busy(bool busy);

    // Closes the dialog (Close, Escape), except while a restore runs.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ask_restore();
    void ask_delete();
    std::vector<int> chosen_rows() const;
    void update_buttons();

    QLabel* folder_line_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    std::function<void(int row)> restore_;
    std::function<void(const std::vector<int>& rows)> remove_;
    bool busy_ = false;
};

}  // namespace blockcaster

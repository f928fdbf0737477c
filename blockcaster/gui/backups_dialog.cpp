/*
 * Builds a window-modal dialog around a list of backup runs and turns clicks and keys into two
 * callbacks that carry row numbers. The caller fills the list through set_rows; new selections,
 * refills and set_busy all end in update_buttons, which works out the buttons' state from
 * chosen_rows and busy_. Requests go through ask_restore and ask_delete, which test the same
 * conditions again because the keyboard reaches them without a button. Row numbers count from 0
 * and refer to the rows last given to set_rows.
 */
#include "backups_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "desktop/window_kit.h"

namespace blockcaster {

namespace {

constexpr int kListRows = 10;  // the list's natural height, in rows

}  // namespace

BackupsDialog::BackupsDialog(QWidget* parent, const BackupsDialogTexts& texts) : QDialog(parent) {
    using desktop::qs;
    setObjectName(QStringLiteral("backups_dialog"));
    setWindowTitle(qs(texts.title));
    setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(this);

    folder_line_ = desktop::plain_label(this, QStringLiteral("lbl_backups_folder"));
    folder_line_->setText(qs(texts.folder_line));
    folder_line_->setWordWrap(true);

    auto* list = new desktop::HeightHint<QListWidget>(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("lst_backups"));
    // Several runs may be chosen for a delete; a restore takes one.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    // Assistive tools read the list by the line above it, each row by its text.
    list_->setAccessibleName(qs(texts.title));
    list_->setAccessibleDescription(qs(texts.folder_line));
    // With a font 16 pixels high and a frame of 1 this gives 16 * 10 + 2 + 8 = 170 pixels, however
    // many rows there are.
    list->set_height_hint(list_->fontMetrics().height() * kListRows + 2 * list_->frameWidth() + 8);
    folder_line_->setBuddy(list_);

    notice_ = desktop::plain_label(this, QStringLiteral("lbl_no_backups"));
    notice_->setText(qs(texts.notice));
    notice_->setWordWrap(true);
    notice_->hide();

    restore_button_ = new QPushButton(desktop::without_mnemonic(qs(texts.restore)), this);
    restore_button_->setObjectName(QStringLiteral("restore_run_button"));
    delete_button_ = new QPushButton(desktop::without_mnemonic(qs(texts.remove)), this);
    delete_button_->setObjectName(QStringLiteral("delete_runs_button"));
    close_button_ = new QPushButton(desktop::without_mnemonic(qs(texts.close)), this);
    close_button_->setObjectName(QStringLiteral("close_button"));
    // Enter on the list restores (after the question), never closes the dialog by surprise.
    for (QPushButton* button : {restore_button_, delete_button_, close_button_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(restore_button_);
    buttons->addWidget(delete_button_);
    buttons->addWidget(close_button_);

    box->addWidget(folder_line_);
    box->addWidget(list_, 1);
    box->addWidget(notice_);
    box->addLayout(buttons);

    connect(restore_button_, &QPushButton::clicked, this, [this] { ask_restore(); });
    connect(delete_button_, &QPushButton::clicked, this, [this] { ask_delete(); });
    connect(close_button_, &QPushButton::clicked, this, &QDialog::reject);
    // The activated item is ignored and the selection decides, so Enter with two rows chosen does
    // nothing.
    connect(list_, &QListWidget::activated, this, [this] { ask_restore(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { update_buttons(); });
    desktop::set_tab_order({list_, restore_button_, delete_button_, close_button_});
    // It may be made larger or smaller than its rows.
    setSizeGripEnabled(true);
    // As wide as its rows, within its screen however long the folder's name.
    desktop::fit_on_first_show(*this);
    // Starts with Restore and Delete off, as the list has no rows yet. It must come after both
    // buttons exist.
    update_buttons();
}

void BackupsDialog::set_rows(const QStringList& rows) {
    list_->clear();
    list_->addItems(rows);
    const bool empty = rows.isEmpty();
    list_->setVisible(!empty);
    notice_->setVisible(empty);
    if (!empty) {
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        list_->setFocus();
    } else {
        // Restore and Delete go off without rows and the list is hidden, so the keyboard is given
        // to Close.
        close_button_->setFocus();
    }
    // Settles the buttons for the final rows and visibility, whatever signals the refill sent on
    // the way.
    update_buttons();
}

void BackupsDialog::set_busy(bool busy) {
    // Set before update_buttons, which reads it.
    busy_ = busy;
    list_->setEnabled(!busy);
    close_button_->setEnabled(!busy);
    update_buttons();
}

void BackupsDialog::reject() {
    // Disabling Close doesn't stop Escape or the title bar's close button, which QDialog also
    // brings here.
    if (!busy_)
        QDialog::reject();
}

void BackupsDialog::ask_restore() {
    const std::vector<int> rows = chosen_rows();
    if (busy_ || rows.size() != 1 || !restore_)
        return;
    restore_(rows.front());
}

void BackupsDialog::ask_delete() {
    const std::vector<int> rows = chosen_rows();
    if (busy_ || rows.empty() || !remove_)
        return;
    // The rows are a local copy, so the callback may refill the list without changing the numbers
    // it was given.
    remove_(rows);
}

// Walks the list from the top, so the result is ascending: with the first and fourth rows selected
// it is {0, 3}.
std::vector<int> BackupsDialog::chosen_rows() const {
    std::vector<int> rows;
    // isHidden is true only after an explicit hide, so rows set before the dialog is first shown
    // still count; isVisible would be false for them.
    if (list_->isHidden())
        return rows;
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

void BackupsDialog::keyPressEvent(QKeyEvent* event) {
    // With a modifier, as in Shift+Delete, the key goes on to QDialog, which also handles Escape.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        ask_delete();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QSize BackupsDialog::sizeHint() const {
    QSize size = QDialog::sizeHint();
    int widest = 0;
    const QFontMetrics metrics = list_->fontMetrics();
    for (int row = 0; row < list_->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(list_->item(row)->text()));
    // The rows with the list's frame, margins and scroll bar; the heading on one line.
    const int rows =
        widest + 2 * list_->frameWidth() + 16 + list_->verticalScrollBar()->sizeHint().width();
    const int heading = folder_line_->fontMetrics().horizontalAdvance(folder_line_->text());
    const QMargins margins = layout()->contentsMargins();
    // For a widest row of 400, a frame of 1, a scroll bar of 14 and a heading of 500, the rows
    // need 432, so the heading decides; margins of 9 on each side make it 518. The layout's own
    // width stands if it is larger.
    size.setWidth(
        std::max(size.width(), std::max(rows, heading) + margins.left() + margins.right()));
    return size;
}

void BackupsDialog::update_buttons() {
    const std::size_t chosen = chosen_rows().size();
    // One chosen row turns both buttons on, three leave only Delete on, and none or a busy dialog
    // turns both off.
    restore_button_->setEnabled(!busy_ && chosen == 1);
    delete_button_->setEnabled(!busy_ && chosen > 0);
}

}  // namespace blockcaster

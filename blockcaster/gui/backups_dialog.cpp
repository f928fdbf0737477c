/*
 * Builds a window-modal list whose place a notice takes when there are no rows, and hands the
 * chosen row's number to a callback. The Restore button and the activation of a row both end in
 * ask_restore, which checks the state again before it calls out. The busy flag and the list's
 * selection decide together whether Restore is enabled. Rows are known only by their position, so
 * the caller must keep its own data in the order it gave to set_rows.
 */
#include "backups_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "desktop/window_kit.h"

namespace blockcaster {

namespace {

constexpr int kListRows = 10;  // the list's natural height, in rows

}  // namespace

BackupsDialog::BackupsDialog(QWidget* parent, const Texts& texts) : QDialog(parent) {
    setObjectName(QStringLiteral("backups_dialog"));
    setWindowTitle(texts.title);
    setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(this);

    folder_line_ = desktop::plain_label(this, QStringLiteral("lbl_backups_folder"));
    folder_line_->setText(texts.folder_line);
    folder_line_->setWordWrap(true);

    auto* list = new desktop::HeightHint<QListWidget>(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("lst_backups"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // Assistive tools read the list by the line above it, each row by its text.
    list_->setAccessibleName(texts.title);
    list_->setAccessibleDescription(texts.folder_line);
    // Ten text lines, the frame above and below, and 8 pixels to spare: a font height of 16 and a
    // frame of 1 give 160 + 2 + 8 = 170.
    list->set_height_hint(list_->fontMetrics().height() * kListRows + 2 * list_->frameWidth() + 8);
    folder_line_->setBuddy(list_);

    notice_ = desktop::plain_label(this, QStringLiteral("lbl_no_backups"));
    notice_->setText(texts.notice);
    notice_->setWordWrap(true);
    notice_->hide();

    restore_button_ = new QPushButton(desktop::without_mnemonic(texts.restore), this);
    restore_button_->setObjectName(QStringLiteral("restore_run_button"));
    close_button_ = new QPushButton(desktop::without_mnemonic(texts.close), this);
    close_button_->setObjectName(QStringLiteral("close_button"));
    // Enter on the list restores (after the question), never closes the dialog by surprise.
    for (QPushButton* button : {restore_button_, close_button_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(restore_button_);
    buttons->addWidget(close_button_);

    box->addWidget(folder_line_);
    box->addWidget(list_, 1);
    box->addWidget(notice_);
    box->addLayout(buttons);

    connect(restore_button_, &QPushButton::clicked, this, [this] { ask_restore(); });
    // reject is virtual, so the Close button also runs the override below with its busy check.
    connect(close_button_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::activated, this, [this] { ask_restore(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { update_buttons(); });
    desktop::set_tab_order({list_, restore_button_, close_button_});
    // Within its screen, however long the folder's name.
    desktop::fit_on_first_show(*this);
    update_buttons();
}

void BackupsDialog::set_rows(const QStringList& rows) {
    list_->clear();
    list_->addItems(rows);
    const bool empty = rows.isEmpty();
    list_->setVisible(!empty);
    notice_->setVisible(empty);
    if (!empty) {
        // Qt keeps the current row and the selection apart; ask_restore needs both, so both are
        // set here.
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        list_->setFocus();
    } else {
        // The hidden list can't take the keyboard focus.
        close_button_->setFocus();
    }
    // Clearing the list resets its selection without a selection signal, so the button is brought
    // up to date here.
    update_buttons();
}

void BackupsDialog::set_busy(bool busy) {
    busy_ = busy;
    list_->setEnabled(!busy);
    close_button_->setEnabled(!busy);
    update_buttons();
}

void BackupsDialog::reject() {
    if (!busy_)
        QDialog::reject();
}

void BackupsDialog::ask_restore() {
    const int row = list_->currentRow();
    // A Ctrl+click can deselect the current row, hence the isSelected test. The row test must come
    // before it, as there is no current item when the row is -1.
    if (busy_ || row < 0 || !list_->currentItem()->isSelected() || !restore_)
        return;
    restore_(row);
}

void BackupsDialog::update_buttons() {
    restore_button_->setEnabled(!busy_ && !list_->selectedItems().isEmpty());
}

}  // namespace blockcaster

/*
 * Shows rows that can be ticked and can carry a status, or a notice in place of the rows.
 * CheckListModel holds the texts, ticks and statuses, CheckListDelegate works out the size of the
 * rows, and CheckList is the outer face that checks row numbers before the model indexes with
 * them. Ticks set by the user and ticks set by code meet in the model, which reports them through
 * CheckList::tick_changed to assistive tools and the callback. The delegate remembers the widest
 * row, so changes to texts, statuses, font or style must reset or widen that width.
 */
#include "desktop/check_list.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "accessibility.h"

namespace desktop {

namespace {

// The width of the widest text. Shaping a text to measure it costs microseconds, too much for
// tens of thousands of rows; the sums of the characters' own advances cost a fraction of that and
// differ from the shaped widths only by kerning. The texts with the largest sums are measured
// exactly.
int widest_text_width(const QStringList& texts, const QFontMetrics& metrics) {
    constexpr std::size_t kMeasured = 16;
    std::unordered_map<char16_t, int> advances;
    const auto advance = [&](QChar c) {
        // try_emplace enters 0 for a character not seen before, and added tells that it must still
        // be measured. The text "aab" thus costs two measurements, not three.
        const auto [at, added] = advances.try_emplace(c.unicode(), 0);
        if (added) {
            at->second = metrics.horizontalAdvance(c);
        }
        return at->second;
    };
    std::vector<std::pair<long long, int>> sums;  // (sum of advances, row)
    sums.reserve(static_cast<std::size_t>(texts.size()));
    for (qsizetype row = 0; row < texts.size(); ++row) {
        long long sum = 0;
        for (const QChar c : texts[row]) {
            sum += advance(c);
        }
        sums.emplace_back(sum, static_cast<int>(row));
    }
    // With 16 texts or fewer all are measured exactly; with none the loop below doesn't run and
    // the width is 0.
    const std::size_t measured = std::min(kMeasured, sums.size());
    // Only the front part is put in order, which is cheaper than sorting all rows. std::greater
    // compares the sums first, so (30, 0), (50, 1), (40, 2) becomes (50, 1), (40, 2), (30, 0).
    std::partial_sort(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(measured),
                      sums.end(), std::greater<>());
    int widest = 0;
    for (std::size_t i = 0; i < measured; ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(texts[sums[i].second]));
    }
    return widest;
}

// The style's icon for a row's status.
QIcon status_icon(const QStyle* style, RowIcon icon) {
    if (style == nullptr) {
        return {};
    }
    switch (icon) {
        case RowIcon::None:
            return {};
        case RowIcon::Information:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case RowIcon::Success:
            return style->standardIcon(QStyle::SP_DialogApplyButton);
        case RowIcon::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case RowIcon::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
    }
    return {};
}

}  // namespace

// The rows' texts and ticks. Tick changes made through the view (a click on a box, Space) come in
// through setData; each change is reported to the list.
class CheckListModel : public QAbstractListModel {
  public:
    explicit CheckListModel(CheckList* list) : QAbstractListModel(list), list_(list) {}

    void set_rows(const QStringList& texts) {
        // The three containers must stay equally long, since one row number indexes them all. The
        // old ticks are dropped without a call to tick_changed, so the callback hears nothing of
        // them.
        beginResetModel();
        texts_ = texts;
        ticks_.assign(static_cast<std::size_t>(texts_.size()), false);
        statuses_.assign(static_cast<std::size_t>(texts_.size()), RowStatus{});
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A valid parent is a row, and rows have no children in a flat list.
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!has_row(index)) {
            return {};
        }
        const RowStatus& shown = status(index.row());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return label(index.row());
            case Qt::CheckStateRole:
                return ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
            case Qt::DecorationRole:
                if (shown.icon == RowIcon::None) {
                    return {};
                }
                // Fetched from the list's style each time, so that the icon follows a change of
                // style.
                return status_icon(list_->style(), shown.icon);
            case Qt::ToolTipRole:
                // A tooltip that looks like markup would be shown as rich text: the reason is
                // handed over escaped, so that it shows as written.
                if (shown.reason.isEmpty()) {
                    return {};
                }
                return Qt::convertFromPlainText(shown.reason, Qt::WhiteSpacePre);
            case Qt::AccessibleDescriptionRole:
                return shown.reason.isEmpty() ? QVariant() : QVariant(shown.reason);
            default:
                return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Ticks are the only data a view can change here; texts and statuses come in through
        // set_text and set_status.
        if (!has_row(index) || role != Qt::CheckStateRole) {
            return false;
        }
        set_ticked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!has_row(index)) {
            return Qt::NoItemFlags;
        }
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
               Qt::ItemNeverHasChildren;
    }

    const QString& text(int row) const { return texts_[row]; }
    void set_text(int row, const QString& text) {
        texts_[row] = text;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
    // The rows as they are shown: each text with its status's.
    QStringList labels() const {
        QStringList shown;
        shown.reserve(texts_.size());
        for (int row = 0; row < rowCount(); ++row) {
            shown.push_back(label(row));
        }
        return shown;
    }
    QString label(int row) const {
        const QString& extra = status(row).text;
        // The text "a.txt" with the status text "done" is shown as "a.txt — done".
        return extra.isEmpty() ? texts_[row] : texts_[row] + QStringLiteral(" \u2014 ") + extra;
    }
    // The first row whose status has an icon, -1 when none has.
    int first_row_with_icon() const {
        const auto found =
            std::find_if(statuses_.begin(), statuses_.end(),
                         [](const RowStatus& shown) { return shown.icon != RowIcon::None; });
        return found == statuses_.end() ? -1 : static_cast<int>(found - statuses_.begin());
    }
    const RowStatus& status(int row) const { return statuses_[static_cast<std::size_t>(row)]; }
    void set_status(int row, const RowStatus& shown) {
        statuses_[static_cast<std::size_t>(row)] = shown;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed,
                         {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::DecorationRole,
                          Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
    // True when a row had a status.
    bool clear_statuses() {
        // Nothing is emitted when there was nothing to clear. Finding a status also proves that
        // there is at least one row, so the last index below is valid.
        const bool had = std::any_of(statuses_.begin(), statuses_.end(),
                                     [](const RowStatus& shown) { return !shown.empty(); });
        if (!had) {
            return false;
        }
        statuses_.assign(statuses_.size(), RowStatus{});
        emit dataChanged(index(0), index(rowCount() - 1),
                         {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::DecorationRole,
                          Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
        return true;
    }
    bool ticked(int row) const { return ticks_[static_cast<std::size_t>(row)]; }

    void set_ticked(int row, bool on) {
        // An unchanged tick is neither emitted nor reported, so a callback that sets the same tick
        // again ends here instead of looping.
        if (ticked(row) == on) {
            return;
        }
        // Stored before anyone is told, so that the view and the callback read the new value.
        ticks_[static_cast<std::size_t>(row)] = on;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::CheckStateRole});
        list_->tick_changed(row, on);
    }

    void set_all(bool on) {
        // All ticks are set before the first report, so a callback that counts the ticks sees the
        // final state from its first call on.
        std::vector<int> changed;
        for (int row = 0; row < rowCount(); ++row) {
            if (ticked(row) != on) {
                ticks_[static_cast<std::size_t>(row)] = on;
                changed.push_back(row);
            }
        }
        if (changed.empty()) {
            return;
        }
        // One signal spans the changed rows: if rows 2 and 7 changed, it covers 2 to 7. The
        // unchanged rows between are just drawn again, while the loop below reports the changed
        // ones alone.
        emit dataChanged(index(changed.front()), index(changed.back()), {Qt::CheckStateRole});
        for (int row : changed) {
            list_->tick_changed(row, on);
        }
    }

  private:
    bool has_row(const QModelIndex& index) const {
        return index.isValid() && !index.parent().isValid() && index.row() < rowCount();
    }

    CheckList* list_;
    QStringList texts_;
    std::vector<bool> ticks_;
    std::vector<RowStatus> statuses_;
};

// The standard item look with 2 pixels above and below each row, made as wide as the widest row
// so that long rows scroll sideways instead of being cut; with uniform row heights the view asks
// for one size only.
class CheckListDelegate : public QStyledItemDelegate {
  public:
    CheckListDelegate(const CheckListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& asked) const override {
        // Every row is as large as one with an icon once a row has one, so that no icon is cut.
        const int with_icon = model_.first_row_with_icon();
        // The row measured may differ from the one asked about, which is fine because the view
        // uses one size for all rows.
        const QModelIndex index = with_icon >= 0 ? model_.index(with_icon) : asked;
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (widest_ < 0) {
            widest_ = widest_text_width(model_.labels(), option.fontMetrics);
        }
        // The base size already contains the measured row's own text, so only the difference to
        // the widest is added. With a base width of 110, a sample of 80 and a widest text of 200,
        // the row becomes 110 + 120 = 230 wide.
        const int sample = option.fontMetrics.horizontalAdvance(index.data().toString());
        size.setWidth(size.width() + std::max(0, widest_ - sample));
        size.setHeight(size.height() + 2 * kRowPadding);
        return size;
    }

    // Forgets the widest row: the rows or the font changed.
    void forget_width() { widest_ = -1; }
    // A row is now as wide as width: the widest row is at least as wide. Measuring every row
    // again for each row's status would take a run of many files quadratic time.
    void widen_to(int width) {
        // While the width is unknown nothing needs doing: the next sizeHint measures all rows,
        // this one included. A known width only grows here, so it can stay larger than needed
        // until forget_width.
        if (widest_ >= 0) {
            widest_ = std::max(widest_, width);
        }
    }

    QRect tick_box_rect(const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QWidget* widget) const {
        QStyleOptionViewItem item(option);
        // Fills in the row's icon, text and check state, from which the style works out where the
        // box lies.
        initStyleOption(&item, index);
        const QStyle* style = widget != nullptr ? widget->style() : nullptr;
        if (style == nullptr) {
            return {};
        }
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
    }

  private:
    static constexpr int kRowPadding = 2;

    const CheckListModel& model_;
    // Negative means not measured yet. Mutable because sizeHint is const and fills it in.
    mutable int widest_ = -1;
};

CheckList::CheckList(QWidget* parent) : QListView(parent) {
    install_accessibility();
    // The model comes first because the delegate keeps a reference to it. Both have the list as
    // parent, which deletes them.
    model_ = new CheckListModel(this);
    delegate_ = new CheckListDelegate(*model_, this);
    setModel(model_);
    setItemDelegate(delegate_);
    // The view then asks for one row's size and uses it for all, which spares it asking for every
    // row; sizeHint therefore has to answer for the widest row and for one with an icon.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideRight);

    // As a child of the viewport, the notice is placed in viewport coordinates and doesn't cover
    // the scroll bars.
    notice_ = new QLabel(viewport());
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice_->hide();
}

CheckList::~CheckList() = default;

void CheckList::set_rows(const QStringList& texts) {
    notice_->hide();
    // Forgotten before the model changes, so that a layout started by the reset measures the new
    // texts.
    delegate_->forget_width();
    model_->set_rows(texts);
}

void CheckList::clear() {
    set_rows({});
}

void CheckList::set_notice(const QString& text) {
    // Also hides an earlier notice, so showing the new one must come after it. place_notice skips
    // a hidden notice and therefore comes last.
    set_rows({});
    notice_->setText(text);
    notice_->show();
    place_notice();
}

bool CheckList::has_notice() const {
    // isHidden tells whether the notice itself was hidden. isVisible would also be false while the
    // window isn't shown yet.
    return !notice_->isHidden();
}

int CheckList::row_count() const {
    return model_->rowCount();
}

QString CheckList::row_text(int row) const {
    return row >= 0 && row < row_count() ? model_->text(row) : QString();
}

void CheckList::set_row_text(int row, const QString& text) {
    // An unchanged text returns early and keeps the measured width; a row out of range is ignored.
    if (row >= 0 && row < row_count() && model_->text(row) != text) {
        delegate_->forget_width();
        model_->set_text(row, text);
    }
}

void CheckList::set_row_status(int row, const RowStatus& status) {
    if (row >= 0 && row < row_count() && model_->status(row) != status) {
        model_->set_status(row, status);
        // A row without its status again may have been the widest: measured anew.
        if (status.empty()) {
            delegate_->forget_width();
        } else {
            // The label already contains the new status, because the model was changed first.
            delegate_->widen_to(fontMetrics().horizontalAdvance(model_->label(row)));
        }
    }
}

RowStatus CheckList::row_status(int row) const {
    return row >= 0 && row < row_count() ? model_->status(row) : RowStatus{};
}

void CheckList::clear_statuses() {
    if (model_->clear_statuses()) {
        delegate_->forget_width();
    }
}

QString CheckList::row_label(int row) const {
    return row >= 0 && row < row_count() ? model_->label(row) : QString();
}

bool CheckList::is_ticked(int row) const {
    return row >= 0 && row < row_count() && model_->ticked(row);
}

void CheckList::set_ticked(int row, bool on) {
    if (row >= 0 && row < row_count()) {
        model_->set_ticked(row, on);
    }
}

void CheckList::set_all(bool on) {
    model_->set_all(on);
}

std::vector<int> CheckList::ticked_rows() const {
    std::vector<int> rows;
    for (int row = 0; row < row_count(); ++row) {
        if (model_->ticked(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

QScrollBar* CheckList::scroll_bar() const {
    return verticalScrollBar();
}

int CheckList::row_step() const {
    // In this mode the scroll bar counts rows, so a row is one step. In pixel mode a row is as
    // many steps as it is high, and an empty list falls back to the bar's own step.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        return 1;
    }
    return row_count() > 0 ? std::max(1, sizeHintForRow(0)) : verticalScrollBar()->singleStep();
}

QRect CheckList::tick_box_rect(int row) const {
    if (row < 0 || row >= row_count()) {
        return {};
    }
    const QModelIndex index = model_->index(row);
    QStyleOptionViewItem option;
    // Supplies the view's font, icon size and style state; only the place of the row has to be
    // added. The resulting rectangle is in viewport coordinates.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_->tick_box_rect(option, index, this);
}

void CheckList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    place_notice();
}

void CheckList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Done before the base class handles the change, so that its new layout doesn't use the
        // old width.
        delegate_->forget_width();
    }
    QListView::changeEvent(event);
}

void CheckList::focusInEvent(QFocusEvent* event) {
    // A click makes the clicked row current itself; the keyboard works where the user looks.
    if (event->reason() != Qt::MouseFocusReason && row_count() > 0) {
        const QModelIndex current = currentIndex();
        if (!current.isValid()) {
            // The topmost row in view becomes current, or the first row if none lies at that
            // point. NoUpdate leaves the selection as it is.
            const QModelIndex top = indexAt(QPoint(0, 0));
            selectionModel()->setCurrentIndex(top.isValid() ? top : model_->index(0),
                                              QItemSelectionModel::NoUpdate);
        } else if (!row_in_view(current.row())) {
            scrollTo(current);
        }
    }
    QListView::focusInEvent(event);
}

void CheckList::keyPressEvent(QKeyEvent* event) {
    const bool toggles = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    // A tick that changes out of sight would go unnoticed, so the first press only scrolls to the
    // row; the next one reaches the base class and toggles it.
    if (toggles && currentIndex().isValid() && !row_in_view(currentIndex().row())) {
        scrollTo(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool CheckList::row_in_view(int row) const {
    const QRect place = visualRect(model_->index(row));
    // The whole row must be in view. QRect's bottom is its last pixel row: in a viewport 100 high,
    // a row 20 high at 80 ends at 99 and counts, while at 81 it ends at 100 and doesn't.
    return place.isValid() && place.top() >= 0 && place.bottom() < viewport()->height();
}

void CheckList::place_notice() {
    if (notice_->isHidden()) {
        return;
    }
    constexpr int kMargin = 5;
    // A viewport 200 wide leaves 190 for the text. One narrower than both margins gives 0 rather
    // than a negative width.
    const int width = std::max(0, viewport()->width() - 2 * kMargin);
    notice_->setGeometry(kMargin, kMargin, width, notice_->heightForWidth(width));
}

void CheckList::on_tick_changed(std::function<void(int row, bool ticked)> changed) {
    // Replaces the earlier callback; an empty function turns the reports off.
    tick_changed_ = std::move(changed);
}

void CheckList::tick_changed(int row, bool on) {
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // Marks which state changed, not its new value, so it is set for unticking too. The tool
        // reads the value from the row's own state.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        // The row number is also the child index in the list's accessible interface, as a tick
        // can't change while a notice has replaced the rows.
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
    if (tick_changed_) {
        tick_changed_(row, on);
    }
}

void relabel_rows(CheckList& list, const QStringList& texts) {
    // With the same number of rows only the texts change, so ticks and statuses stay. Otherwise
    // old rows can't be matched to new ones, and set_rows starts afresh with both cleared.
    if (texts.size() != list.row_count()) {
        list.set_rows(texts);
        return;
    }
    for (int row = 0; row < list.row_count(); ++row) {
        list.set_row_text(row, texts[row]);
    }
}

}  // namespace desktop

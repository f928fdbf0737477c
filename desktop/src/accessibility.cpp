/*
 * Presents two widgets to assistive tools: a CheckList as a list with one child for each row, and
 * a HelpLink as a link that can be pressed. Once install_accessibility has registered
 * make_interface, Qt calls it when it needs an interface for an object. CheckListAccessible makes
 * row interfaces on demand and remembers their ids; a row interface holds just the list and a row
 * number, and reads texts, state and place from the list when asked. A toggle goes back through
 * CheckList::set_ticked, so it is reported like other tick changes.
 */
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>
#include <unordered_map>

#include "desktop/check_list.h"
#include "desktop/help_link.h"

namespace desktop {

namespace {

// One row of a CheckList. Qt's item views answer an assistive tool's toggle of a checkable row
// by selecting it, which leaves the tick as it was; here the toggle ticks or unticks the row.
class CheckRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CheckRowAccessible(CheckList* list, int row) : list_(list), row_(row) {}

    const CheckList* list() const { return list_; }
    int row() const { return row_; }

    // The list may be destroyed or get fewer rows while a tool still holds this interface. The
    // first makes list_ null, the second leaves row_ past the end; both are caught here. The row
    // becomes valid again if the list grows back.
    bool isValid() const override { return list_ != nullptr && row_ < list_->row_count(); }
    // No QObject stands for a row, so rows are told apart by their list and number (see
    // indexOfChild).
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return list_ != nullptr ? list_->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
            case QAccessible::Name:
                return list_->row_label(row_);
            case QAccessible::Description:
                return list_->row_status(row_).reason;
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // visualRect counts from the viewport's corner, so the viewport does the mapping; mapping
        // through the list would be off by its frame.
        const QRect local = list_->visualRect(index());
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex here = index();
        state.checkable = true;
        state.checked = list_->is_ticked(row_);
        state.selectable = true;
        state.focusable = true;
        state.selected =
            list_->selectionModel() != nullptr && list_->selectionModel()->isSelected(here);
        // The current row counts as focused only while the list itself has the keyboard focus.
        state.focused = list_->hasFocus() && list_->currentIndex() == here;
        state.disabled = !list_->isEnabled();
        // A row scrolled out of sight remains a child and is only marked so. One pixel inside the
        // viewport is enough to count as visible.
        if (!list_->viewport()->rect().intersects(list_->visualRect(here))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            // The cast is needed because the class has two bases: the action part lies at another
            // address than the QAccessibleInterface part, and a void pointer can't be adjusted
            // later.
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }

    void doAction(const QString& name) override {
        // A disabled list takes no clicks, so it takes no toggles either.
        if (name == toggleAction() && isValid() && list_->isEnabled()) {
            list_->set_ticked(row_, !list_->is_ticked(row_));
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Dereferences list_, so callers check isValid() first.
    QModelIndex index() const { return list_->model()->index(row_, 0); }

    QPointer<CheckList> list_;
    int row_;
};

// A CheckList as a list whose children are its rows, or its notice while one is shown.
class CheckListAccessible : public QAccessibleWidget {
  public:
    explicit CheckListAccessible(CheckList* list) : QAccessibleWidget(list, QAccessible::List) {}

    ~CheckListAccessible() override {
        // The row interfaces belong to Qt's accessibility cache; deleting them by id frees them
        // and takes them out of it.
        for (const auto& [row, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return list()->has_notice() ? 1 : list()->row_count(); }

    QAccessibleInterface* child(int index) const override {
        // Setting a notice empties the rows, so the notice is then the only child, at index 0.
        if (list()->has_notice()) {
            return index == 0 ? QAccessible::queryAccessibleInterface(list()->notice()) : nullptr;
        }
        if (index < 0 || index >= list()->row_count()) {
            return nullptr;
        }
        // One interface per row for the list's lifetime; it reads the row's state when asked.
        if (const auto found = rows_.find(index); found != rows_.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        // Registering hands the row interface over to Qt's cache; only its id is kept here. An
        // entry stays in rows_ when the list gets shorter and serves the same row number again
        // later.
        auto* row = new CheckRowAccessible(list(), index);
        rows_.emplace(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (list()->has_notice()) {
            return child->object() == list()->notice() ? 0 : -1;
        }
        // Rows of another CheckList have this type too, hence the comparison of the lists. The
        // number returned is the one that child() takes.
        const auto* row = dynamic_cast<const CheckRowAccessible*>(child);
        if (row == nullptr || row->list() != list() || !row->isValid()) {
            return -1;
        }
        return row->row();
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates, while indexAt and the notice's geometry count
        // from the viewport's corner.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (list()->has_notice()) {
            return list()->notice()->geometry().contains(at)
                       ? QAccessible::queryAccessibleInterface(list()->notice())
                       : nullptr;
        }
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        if (list()->hasFocus() && current.isValid()) {
            return child(current.row());
        }
        return nullptr;
    }

  private:
    CheckList* list() const { return static_cast<CheckList*>(widget()); }

    // Mutable because child() is const and fills the map as rows are asked for.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

// The help link as a link that an assistive tool can press.
class HelpLinkAccessible : public QAccessibleWidget {
  public:
    explicit HelpLinkAccessible(HelpLink* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins; the link's text stands in only when there is none.
        if (kind == QAccessible::Name && link()->accessibleName().isEmpty()) {
            return link()->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        // A press on a disabled link ends here without effect and isn't passed on to the base
        // class.
        if (name == pressAction()) {
            if (link()->isEnabled()) {
                link()->activate();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    HelpLink* link() const { return static_cast<HelpLink*>(widget()); }
};

// The class name is ignored and the object's type decides, so subclasses match too. Null leaves
// other objects to Qt's other factories.
QAccessibleInterface* make_interface(const QString&, QObject* object) {
    if (auto* list = qobject_cast<CheckList*>(object)) {
        return new CheckListAccessible(list);
    }
    if (auto* link = qobject_cast<HelpLink*>(object)) {
        return new HelpLinkAccessible(link);
    }
    return nullptr;
}

}  // namespace

void install_accessibility() {
    // A static local is initialised once, even with several threads, so the factory is installed a
    // single time however many controls are made.
    static const bool installed = [] {
        QAccessible::installFactory(&make_interface);
        return true;
    }();
    (void)installed;
}

}  // namespace desktop

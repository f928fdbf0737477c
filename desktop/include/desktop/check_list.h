// The list of rows with a tick box each that both windows use: blockcaster's target files and
// showsplicer's source cues. One item view for any number of rows (uniform row heights), instead
// of one check box widget per row.
#pragma once

#include <QListView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QScrollBar;

namespace desktop {

class CheckListModel;
class CheckListDelegate;

// The icon a row's result shows before its text, from the style's standard icons.
enum class RowIcon { None, Information, Success, Warning, Error };

// What became of a row's item, shown after its text: an icon, a short text ("written"), and the
// reason, which the row gives as its tooltip and its accessible description. All plain text.
struct RowStatus {
    RowIcon icon = RowIcon::None;
    QString text;
    QString reason;

    bool empty() const { return icon == RowIcon::None && text.isEmpty() && reason.isEmpty(); }
    friend bool operator==(const RowStatus&, const RowStatus&) = default;
};

// Each row shows its text as plain text (an '&' or a tag shows as written) with a tick box in
// front, and after the text the row's status when it has one (set_row_status). Clicking the box,
// pressing Space on the current row, or an assistive tool's toggle action ticks or unticks the row.
// Rows start unticked. Instead of rows the list can show one plain-text notice ("no files in this
// folder").
//
// The keyboard works on the rows in view: taking the focus by the keyboard, the list makes the
// top row in view its current row when it has none, and scrolls its current row into view when
// it is out of view; the style draws the current row as focused. Space on a current row scrolled
// out of view (by the wheel or the scroll bar) only scrolls it back into view, so that Space
// never ticks a row the user can't see.
class CheckList : public QListView {
    Q_OBJECT

  public:
    explicit CheckList(QWidget* parent = nullptr);
    ~CheckList() override;

    // Replaces the rows with one unticked row per text, in order, and hides the notice.
    void set_rows(const QStringList& texts);
    // Removes every row and hides the notice.
    void clear();
    // Removes every row and shows the text as a notice in their place.
    void set_notice(const QString& text);
    bool has_notice() const;
    // The notice's label, for its object name; hidden while no notice is shown.
    QLabel* notice() const { return notice_; }

    int row_count() const;
    QString row_text(int row) const;  // empty outside the list
    // Shows another text in the row; its tick stays. Rows outside the list are ignored.
    void set_row_text(int row, const QString& text);
    // The row's status: its icon in front of the text, its text after the row's (row_label), its
    // reason as the row's tooltip and accessible description. New rows have none; rows outside
    // the list are ignored.
    void set_row_status(int row, const RowStatus& status);
    RowStatus row_status(int row) const;  // none outside the list
    // Removes every row's status; rows and ticks stay.
    void clear_statuses();
    // What the row shows and an assistive tool reads as its name: the text, and the status's
    // text after a dash when there is one.
    QString row_label(int row) const;

    bool is_ticked(int row) const;  // false outside the list
    // Rows outside the list are ignored.
    void set_ticked(int row, bool on);
    void set_all(bool on);
    std::vector<int> ticked_rows() const;  // ascending

    // The scroll bar that scrolls the rows, and how far one row moves it (one step).
    QScrollBar* scroll_bar() const;
    int row_step() const;

    // Where the row's tick box is drawn, in the coordinates of viewport(); empty outside the
    // list. The row may lie outside the visible part (see scrollTo).
    QRect tick_box_rect(int row) const;

    // Called when a row was ticked or unticked, by the user or through set_ticked or set_all.
    void on_tick_changed(std::function<void(int row, bool ticked)> changed);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    friend class CheckListModel;

    void place_notice();
    // Whether the row lies whole inside the visible part of the list.
    bool row_in_view(int row) const;
    void tick_changed(int row, bool on);

    CheckListModel* model_ = nullptr;
    CheckListDelegate* delegate_ = nullptr;
    QLabel* notice_ = nullptr;
    std::function<void(int, bool)> tick_changed_;
};

// Shows texts in the list's rows: one by one where there are as many texts as rows, so that each
// row keeps its tick, the current row and the scrolling stay (the same rows in another
// language); else as new, unticked rows (set_rows).
void relabel_rows(CheckList& list, const QStringList& texts);

}  // namespace desktop

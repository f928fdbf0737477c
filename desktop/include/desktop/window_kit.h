// The small pieces both windows are built from: texts between the Qt-free code and the controls,
// labels that show plain text, heights given in lines of text, the tab order, fitting a window to
// its screen when it first shows, and a grid row that keeps its natural height as long as the
// others can give up theirs.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/failure_text.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace desktop {

// UTF-8 text (the Qt-free code's) as a QString, and back.
QString qs(std::string_view utf8);
std::string utf8(const QString& text);
// Lines of UTF-8 text, in order.
QStringList qs_list(const std::vector<std::string>& lines);
// A table's texts (a key and named values) as the controls and the dialogs take them.
std::function<QString(std::string_view key, const showdoc::Args& values)> qs_texts(
    showdoc::TextSource texts);
// A path as the user reads it, and a path from a text the user gave.
QString path_qs(const std::filesystem::path& path);
std::filesystem::path path_of(const QString& text);
std::vector<std::filesystem::path> paths_of(const QStringList& texts);

// A date and time as the locale writes them short, the time with its seconds ("14.03.26
// 15:09:26", "3/14/26 3:09:26 PM"): two runs of one minute read apart.
QString date_time_text(const showdoc::LocalTime& time, const QLocale& locale);

// The locale by which a window in the language code (“fr”) writes dates and numbers: the
// system's when it speaks that language, so that its territory's forms hold (en_GB), else the
// language's own (a French window on an English system: fr_FR).
QLocale window_locale(std::string_view code, const QLocale& system = QLocale());

// Button, check box and frame titles take '&' for a mnemonic marker; a text from a file must show
// it as written.
QString without_mnemonic(const QString& text);

// The named font at the given size, or the system's font of the given kind when it isn't there.
QFont font_or_system(const QString& family, int point_size, QFontDatabase::SystemFont fallback);

// A label named name that shows its text as plain text, never as rich text.
QLabel* plain_label(QWidget* parent, const QString& name);

// The height of a text area showing `lines` lines of its font, with its margins and frame. Lines
// are laid out at whole pixels, so a line spacing of 15.1 counts as 16.
int text_lines_height(const QPlainTextEdit& edit, int lines);

// A control whose natural height is given in pixels; the layout may still make it smaller or
// larger.
template <class Base>
class HeightHint : public Base {
  public:
    using Base::Base;
    void set_height_hint(int height) {
        height_hint_ = height;
        this->updateGeometry();
    }
    QSize sizeHint() const override {
        QSize size = Base::sizeHint();
        if (height_hint_ > 0)
            size.setHeight(height_hint_);
        return size;
    }

  private:
    int height_hint_ = 0;
};

// Tab goes through the widgets in this order.
void set_tab_order(const QList<QWidget*>& order);

// Tab stops only at the chosen radio button of the group (the arrow keys move between them), now
// and whenever the choice changes.
void tab_to_chosen(QButtonGroup& group);

// Fits the window to its screen (fit_to_screen) when it is shown for the first time.
void fit_on_first_show(QWidget& window);

// For a window shorter than its natural height: the grid's row keeps the natural height of the
// widget in it (section) as long as the other rows can give up enough, and only then gives up
// height too, down to the widget's least. Call it when the window's height changes.
void keep_row_height(QGridLayout& grid, int row, const QWidget& section, int window_height);

}  // namespace desktop

/*
 * Converts between the UTF-8 strings and paths of showdoc and Qt's types, and sets up widgets:
 * fonts, labels, tab order, row heights and the first fit to the screen. The path and list
 * conversions go through qs and utf8, so the encoding is settled in one place. Two of the set-ups
 * go on working after their call returns: tab_to_chosen through a signal connection,
 * fit_on_first_show through an event filter that the window owns.
 */
#include "desktop/window_kit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTime>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "desktop/app_setup.h"
#include "desktop/screen_fit.h"
#include "showdoc/files.h"

namespace desktop {

QString qs(std::string_view utf8) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

QStringList qs_list(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        list << qs(line);
    return list;
}

std::function<QString(std::string_view key, const showdoc::Args& values)> qs_texts(
    showdoc::TextSource texts) {
    // The lambda owns the text source, so the returned function can outlive this call.
    return [texts = std::move(texts)](std::string_view key, const showdoc::Args& values) {
        return qs(texts(key, values));
    };
}

QString path_qs(const std::filesystem::path& path) {
    return qs(showdoc::path_to_utf8(path));
}

std::filesystem::path path_of(const QString& text) {
    return showdoc::path_from_utf8(utf8(text));
}

std::vector<std::filesystem::path> paths_of(const QStringList& texts) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        paths.push_back(path_of(text));
    return paths;
}

QString date_time_text(const showdoc::LocalTime& time, const QLocale& locale) {
    const QDate date(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The short form leaves the seconds out: they go after the minutes.
    if (!format.contains(QLatin1Char('s'))) {
        // With "HH:mm", minutes is 3 and end stops at 5, which gives "HH:mm:ss"; with "h:mm AP"
        // the seconds land before the AP. A format without minutes stays as it is.
        const qsizetype minutes = format.indexOf(QLatin1Char('m'));
        if (minutes >= 0) {
            qsizetype end = minutes;
            while (end < format.size() && format[end] == QLatin1Char('m'))
                ++end;
            format.insert(end, QStringLiteral(":ss"));
        }
    }
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(clock, format);
}

QLocale window_locale(std::string_view code, const QLocale& system) {
    const QLocale language(qs(code));
    // When the languages match, the system's locale wins and keeps the user's regional formats:
    // "en" on a British system gives British dates.
    return system.language() == language.language() ? system : language;
}

QString without_mnemonic(const QString& text) {
    QString out = text;
    // Qt shows a doubled ampersand as one, where a single one would mark a shortcut letter.
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QFont font_or_system(const QString& family, int point_size, QFontDatabase::SystemFont fallback) {
    QFont font =
        QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(fallback);
    font.setPointSize(point_size);
    return font;
}

QLabel* plain_label(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    make_plain(label);
    return label;
}

int text_lines_height(const QPlainTextEdit& edit, int lines) {
    // Rounded up before it is multiplied, so fractions can't cut off the last line: a spacing of
    // 14.2, 3 lines, a document margin of 4 and a frame of 1 give 15 * 3 + 8 + 2 = 55.
    const int line = qCeil(QFontMetricsF(edit.font()).lineSpacing());
    const int margins = qCeil(edit.document()->documentMargin() * 2);
    return line * lines + margins + edit.frameWidth() * 2;
}

void set_tab_order(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void tab_to_chosen(QButtonGroup& group) {
    const auto follow = [&group] {
        // Tab stops only at a checked button; the others still take the focus by a click. With
        // none checked, Tab passes the whole group by.
        for (QAbstractButton* radio : group.buttons())
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    follow();
    // The group is sender and context at once, so the connection ends with it and the captured
    // reference can't dangle.
    QObject::connect(&group, &QButtonGroup::idToggled, &group, follow);
}

namespace {

// Fits its window at the first Show event, fits it again once its frame is known, then goes.
class FitOnFirstShow : public QObject {
  public:
    // As a child of the window, the filter is deleted with it even if the frame never becomes
    // known.
    explicit FitOnFirstShow(QWidget& window) : QObject(&window), window_(window) {
        window_.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
            case QEvent::Show:
                if (!shown_) {
                    // Set before the fit, because changing the geometry can send Move and Resize
                    // through this filter before fit_to_screen returns.
                    shown_ = true;
                    fit_to_screen(window_);
                }
                break;
            // The window manager reports the frame when it frames the window, which moves or
            // resizes it; on other systems the frame is known at the first show.
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                if (shown_ && fit_to_known_frame(window_)) {
                    window_.removeEventFilter(this);
                    // This object is still running its own eventFilter, so it can't be deleted on
                    // the spot; with the filter removed first, no further event reaches it until
                    // then.
                    deleteLater();
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& window_;
    bool shown_ = false;
};

}  // namespace

void fit_on_first_show(QWidget& window) {
    new FitOnFirstShow(window);
}

void keep_row_height(QGridLayout& grid, int row, const QWidget& section, int window_height) {
    const int natural = section.sizeHint().height();
    const int least = section.minimumSizeHint().height();
    // The height the grid needs besides this row. With a grid minimum of 500, a row minimum of 100
    // and least 80, others is 400. If natural is 300, a window of 600 keeps 200, one of 450 is
    // raised to 80 and one of 900 is held at 300.
    const int others = grid.minimumSize().height() - std::max(grid.rowMinimumHeight(row), least);
    // std::clamp needs its upper bound to be no lower than its lower one, hence the max for a
    // section whose size hint is below its minimum hint.
    const int keep = std::clamp(window_height - others, least, std::max(least, natural));
    if (keep != grid.rowMinimumHeight(row)) {
        grid.setRowMinimumHeight(row, keep);
        grid.activate();
    }
}

}  // namespace desktop

/*
 * Gives a text label the behaviour of a link and decides which local page a help address may open.
 * A left click and the activating keys both end in activate(), which runs the callback stored by
 * on_activated. An address is checked first as written and again after links are resolved, and
 * only then becomes a file URL.
 */
#include "desktop/help_link.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>
#include <utility>

#include "accessibility.h"

namespace desktop {

HelpLink::HelpLink(QWidget* parent) : QLabel(parent) {
    install_accessibility();
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(QString::fromLatin1(kLinkColour)));
    setPalette(palette);
}

void HelpLink::activate() {
    // Without a callback, a click or key does nothing.
    if (activated_) {
        activated_();
    }
}

void HelpLink::on_activated(std::function<void()> activated) {
    activated_ = std::move(activated);
}

void HelpLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

// Opened when the left button is released over the link it was pressed on, as a button is.
void HelpLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // Dragging off the link before releasing cancels the click.
        if (rect().contains(event->position().toPoint())) {
            activate();
        }
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void HelpLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Select:
            // Holding the key down activates once; the repeats are swallowed by the accept below.
            if (!event->isAutoRepeat()) {
                activate();
            }
            event->accept();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

// A label draws no focus; the link shows it as buttons do, so keyboard users see where they are.
void HelpLink::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

namespace {

bool is_html_file_name(const QString& path) {
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

}  // namespace

// The colon test drops URL schemes and drive letters alike. "../a.html" still passes here; the
// folder test in help_page_url turns it away.
bool is_plain_relative_path(const QString& path) {
    return !path.isEmpty() && !path.contains(QLatin1Char(':')) &&
           !path.contains(QLatin1Char('?')) && !path.contains(QLatin1Char('#')) &&
           !path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('\\')) &&
           !QDir::isAbsolutePath(path);
}

QString help_page_url(const QString& program_dir, const QString& address) {
    const QString path = address.trimmed();
    if (!is_plain_relative_path(path) || !is_html_file_name(path)) {
        return {};
    }
    // Both sides with their links resolved, so that a link can't lead out of the folder.
    const QString folder = QFileInfo(program_dir).canonicalFilePath();
    // canonicalFilePath is empty for a path that doesn't exist.
    if (folder.isEmpty()) {
        return {};
    }
    const QString page = QFileInfo(QDir(folder).filePath(path)).canonicalFilePath();
    // The closing slash keeps a sibling out: "/opt/app2/a.html" starts with "/opt/app" but not
    // with "/opt/app/". A root folder already ends in one.
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The ending is tested again because a link named a.html may resolve to a file of another
    // type.
    if (page.isEmpty() || !page.startsWith(inside) || !QFileInfo(page).isFile() ||
        !is_html_file_name(page)) {
        return {};
    }
    return QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
}

}  // namespace desktop

// The help link in the footer of both windows: a plain-text label in the link colour (kLinkColour)
// with a hand cursor, reached by Tab and opened by a left click, Enter or Space, or an assistive
// tool's press. It only says that it was opened (on_activated); the window decides the address
// (see open_help_address).
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <functional>

namespace desktop {

// The one colour of links in both windows.
inline constexpr const char* kLinkColour = "#0000EE";

class HelpLink : public QLabel {
    Q_OBJECT

  public:
    explicit HelpLink(QWidget* parent = nullptr);

    // Opens the link as a click does.
    void activate();
    // Called each time the link is opened.
    void on_activated(std::function<void()> activated);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<void()> activated_;
    bool pressed_ = false;  // a left press on the link that hasn't been released yet
};

// Whether a help address, its surrounding spaces dropped, is a plain relative path, one that names
// a file under the program's folder: not empty, no scheme or drive (":"), no query or anchor ("?",
// "#"), not rooted ("/", "\\") and not absolute. The one rule for both the page opened
// (help_page_url) and where the help box says the page was looked for.
bool is_plain_relative_path(const QString& path);

// The help page that a help address names inside the program's folder, as a file URL
// ("file:///…/guide/en.html"): the address (surrounding spaces dropped) must be a plain relative
// path (is_plain_relative_path) to an existing ".html" file that, with symbolic links resolved,
// lies inside program_dir. Anything else gives an empty string: a web address, an absolute path, a
// path that leaves the folder ("../x.html"), an address with a scheme, query or anchor, a missing
// file, another kind of file, an empty address.
QString help_page_url(const QString& program_dir, const QString& address);

}  // namespace desktop

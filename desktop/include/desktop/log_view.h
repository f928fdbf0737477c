// The log panel of both windows: read-only, wrapped at word boundaries, its scroll bar always
// shown; lines are added at its end, and it scrolls to them.
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

class LogView : public QPlainTextEdit {
  public:
    explicit LogView(QWidget* parent);

    // Its natural height: lines lines of its font (set the font first); it gives up height down
    // to least_lines.
    void set_height_in_lines(int lines, int least_lines);

    // What each line is turned into before it is added (blockcaster's time stamp); without one a
    // line is added as it is.
    void set_stamp(std::function<std::string(const std::string& line)> stamp);

    // Adds each line and a line feed at the end and scrolls there. An empty line is an empty line
    // in the log.
    void add_lines(const std::vector<std::string>& lines);
    void add_line(const std::string& line);

    QSize sizeHint() const override;

  private:
    int height_hint_ = 0;
    std::function<std::string(const std::string&)> stamp_;
};

}  // namespace desktop

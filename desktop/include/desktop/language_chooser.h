// The language chooser of both windows and the switch it makes: it offers the four codes, a wheel
// turn over it changes nothing, and choosing a code loads that language's table, installs Qt's own
// translations for it, sets every text of the window again and then saves it as the setting: the
// settings file names the new language only once the window speaks it.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>

namespace desktop {

// What a program does for the switch, in this order (Qt's translations come between load and
// apply).
struct LanguageSteps {
    std::function<void(const std::string& code)> load;  // makes code's table the current one
    std::function<void()> apply;                        // sets every text of the window again
    std::function<void(const std::string& code)> save;  // writes the setting the next start reads
};

class LanguageChooser : public QComboBox {
  public:
    // current is shown as chosen; a code the chooser doesn't offer (read from a hand-edited
    // settings file) is shown as its text without becoming an entry.
    LanguageChooser(QWidget* parent, const std::string& current, LanguageSteps steps);

    // The switch to code (what choosing it does), code then shown as chosen.
    void switch_to(const std::string& code);

  private:
    void show_code(const std::string& code);

    LanguageSteps steps_;
};

}  // namespace desktop

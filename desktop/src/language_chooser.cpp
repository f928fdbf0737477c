/*
 * Offers the language codes in a combo box and carries a choice through loading, Qt's
 * translations, the display and saving.
 */
#include "desktop/language_chooser.h"

#include <string_view>
#include <utility>

#include "desktop/app_setup.h"
#include "desktop/wheel_guard.h"
#include "desktop/window_kit.h"
#include "showdoc/language.h"

namespace desktop {

LanguageChooser::LanguageChooser(QWidget* parent, const std::string& current, LanguageSteps steps)
    : QComboBox(parent), steps_(std::move(steps)) {
    setEditable(false);
    for (std::string_view code : showdoc::kLanguageCodes) {
        addItem(qs(code));
    }
    show_code(current.empty() ? std::string(showdoc::kDefaultLanguage) : current);
    // A wheel turn must not switch and save the language.
    ignore_wheel(this);
    // Only a user's choice emits activated, so setCurrentIndex in show_code doesn't start another
    // switch.
    connect(this, &QComboBox::activated, this, [this](int) { switch_to(utf8(currentText())); });
}

void LanguageChooser::switch_to(const std::string& code) {
    steps_.load(code);
    install_qt_translations(qs(code));
    show_code(code);
    steps_.apply();
    // Last, so a code is saved only after load and apply have returned.
    steps_.save(code);
}

void LanguageChooser::show_code(const std::string& code) {
    const QString text = qs(code);
    setPlaceholderText(text);
    // A code not in the list gives index -1, and the placeholder shows it instead.
    setCurrentIndex(findText(text));
}

}  // namespace desktop

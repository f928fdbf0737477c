// Application-wide set-up shared by both programs.
#pragma once

#include <QString>

class QApplication;
class QLabel;

namespace desktop {

// Switches to the Fusion style; any failure is ignored.
void use_fusion_style();

// Installs Qt's own translations (standard dialog buttons and choosers) for the language code,
// replacing those installed earlier. Looks beside the program in "translations", then in Qt's
// own translations folder. Silent when none are found.
void install_qt_translations(const QString& code);

// Makes a label show its text as plain text, never as rich text.
void make_plain(QLabel* label);

}  // namespace desktop

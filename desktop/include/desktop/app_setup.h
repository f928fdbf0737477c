// Application-wide set-up shared by both programs.
#pragma once

#include <QIcon>
#include <QString>
#include <filesystem>

class QApplication;
class QLabel;

namespace desktop {

// Switches to the Fusion style; any failure is ignored.
void use_fusion_style();

// Installs Qt's own translations (standard dialog buttons and choosers) for the language code,
// replacing those installed earlier. Looks beside the program in "translations", then in Qt's
// own translations folder. Silent when none are found.
void install_qt_translations(const QString& code);

// The program's icon in each size it was rendered in (16 to 256 pixels), compiled into the
// program from packaging/icons: "blockcaster", "showsplicer".
QIcon program_icon(const QString& name);

// The user's settings folder (~/.config, %LOCALAPPDATA%), as QStandardPaths names it; empty when
// there is none.
std::filesystem::path user_config_dir();

// Makes a label show its text as plain text, never as rich text.
void make_plain(QLabel* label);

}  // namespace desktop

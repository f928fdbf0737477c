// blockcaster: copies one group block of a source cue into a chosen group of every cue of many
// show files in a folder.
#include <QApplication>
#include <utility>

#include "app.h"
#include "blockcaster/core/lang.h"
#include "desktop/app_setup.h"
#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    // Settings and language files live beside the program, never in the working directory.
    const std::filesystem::path program_dir = showdoc::executable_dir(true);
    const std::string code = blockcaster::read_config_lang(program_dir);
    blockcaster::Lang lang = blockcaster::load_lang(program_dir, code);

    QApplication application(argc, argv);
    desktop::use_fusion_style();
    desktop::install_qt_translations(QString::fromStdString(lang.code));

    desktop::QtDialogs dialogs;
    const showdoc::SystemClock clock;
    // The window installs itself as the application's event filter (wheel binding, help link).
    blockcaster::App window(program_dir, dialogs, clock, std::move(lang));
    window.show();
    application.exec();
    return 0;
}

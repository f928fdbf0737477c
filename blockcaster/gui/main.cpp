// blockcaster: copies one group block of a source cue into a chosen group of every cue of many
// show files in a folder.
#include <QApplication>
#include <optional>

#include "desktop/app_setup.h"
#include "desktop/command_line.h"
#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "startup.h"

int main(int argc, char** argv) {
    desktop::SystemConsole console;
    // The language files and the guide lie beside the program, found with links resolved; the
    // settings file too, unless the folder can't be written (then it is the user's).
    const showdoc::SettingsPlaces places{showdoc::executable_dir(true), desktop::user_config_dir()};
    // --help, --version and a wrong command line need no display.
    if (const std::optional<int> answered =
            desktop::answer_before_window(argc, argv, [&](const QStringList& arguments) {
                return blockcaster::answer_command_line(arguments, places, console);
            })) {
        return *answered;
    }
    QApplication application(argc, argv);
    desktop::use_fusion_style();

    desktop::QtDialogs dialogs;
    const showdoc::SystemClock clock;
    const blockcaster::Started started =
        blockcaster::start(QCoreApplication::arguments(), {places, dialogs, clock, console});
    if (!started.window) {
        return started.exit_status;
    }
    application.exec();
    return 0;
}

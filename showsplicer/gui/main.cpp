// showsplicer: appends chosen cues of a source show to a target show.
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
    // The language files and the guide lie beside the program, found with links resolved (the
    // package starts it through a link in bin/); the settings file too, unless the folder can't
    // be written (then it is the user's).
    const showdoc::SettingsPlaces places{showdoc::executable_dir(true), desktop::user_config_dir()};
    // --help, --version and a wrong command line need no display.
    if (const std::optional<int> answered =
            desktop::answer_before_window(argc, argv, [&](const QStringList& arguments) {
                return showsplicer::answer_command_line(arguments, places, console);
            })) {
        return *answered;
    }
    QApplication app(argc, argv);
    desktop::use_fusion_style();

    desktop::QtDialogs dialogs;
    const showdoc::SystemClock clock;
    const showsplicer::Started started =
        showsplicer::start(QCoreApplication::arguments(), {places, dialogs, clock, console});
    if (!started.window) {
        return started.exit_status;
    }
    return QApplication::exec();
}

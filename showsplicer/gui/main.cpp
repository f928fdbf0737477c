// showsplicer: appends chosen cues of a source show to a target show.
#include <QApplication>

#include "desktop/app_setup.h"
#include "desktop/command_line.h"
#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "startup.h"

int main(int argc, char** argv) {
    // A write past ulimit -f fails the save, never the window.
    showdoc::fail_writes_past_the_size_limit();
    QApplication app(argc, argv);
    desktop::use_fusion_style();

    desktop::QtDialogs dialogs;
    desktop::SystemConsole console;
    const showdoc::SystemClock clock;
    // The language files and the guide lie beside the program, found with links resolved (the
    // package starts it through a link in bin/); the settings file too, unless the folder can't
    // be written (then it is the user's).
    const showsplicer::Started started = showsplicer::start(
        QCoreApplication::arguments(),
        {{showdoc::executable_dir(true), desktop::user_config_dir()}, dialogs, clock, console});
    if (!started.window) {
        return started.exit_status;
    }
    return QApplication::exec();
}

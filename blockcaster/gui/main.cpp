// blockcaster: copies one group block of a source cue into a chosen group of every cue of many
// show files in a folder.
#include <QApplication>

#include "desktop/app_setup.h"
#include "desktop/command_line.h"
#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "startup.h"

int main(int argc, char** argv) {
    // A write past ulimit -f fails its file, never the window.
    showdoc::fail_writes_past_the_size_limit();
    QApplication application(argc, argv);
    desktop::use_fusion_style();

    desktop::QtDialogs dialogs;
    desktop::SystemConsole console;
    const showdoc::SystemClock clock;
    // The language files and the guide lie beside the program, found with links resolved; the
    // settings file too, unless the folder can't be written (then it is the user's).
    const blockcaster::Started started = blockcaster::start(
        QCoreApplication::arguments(),
        {{showdoc::executable_dir(true), desktop::user_config_dir()}, dialogs, clock, console});
    if (!started.window) {
        return started.exit_status;
    }
    application.exec();
    return 0;
}

// The main of both window programs: the answers that need no window first, with only a
// QCoreApplication, then the application, the start-up and its event loop.
#pragma once

#include <QApplication>
#include <QStringList>
#include <optional>

#include "desktop/app_setup.h"
#include "desktop/command_line.h"
#include "desktop/dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/settings.h"

namespace desktop {

// A program's answer to a command line that opens no window (its start-up's
// answer_command_line), and its start.
template <typename Window>
struct WindowProgram {
    std::optional<int> (*answer)(const QStringList& arguments,
                                 const showdoc::SettingsPlaces& places, Console& console);
    Started<Window> (*start)(const QStringList& arguments, const Startup& startup);
};

// Runs the program: --help, --version and a wrong command line are answered before any window
// system is needed (answer_before_window), so that they work without a display; otherwise the
// QApplication is made, in the Fusion style, and the window opens through start with the real
// dialogs, clock and console. The language files and the guide lie beside the program, found with
// links resolved (the package starts it through a link in bin/); the settings file too, unless
// that folder can't be written (then it is the user's). Returns the exit status.
template <typename Window>
int window_main(int argc, char** argv, const WindowProgram<Window>& program) {
    // A write past ulimit -f fails its file, never the window.
    showdoc::fail_writes_past_the_size_limit();
    SystemConsole console;
    const showdoc::SettingsPlaces places{showdoc::executable_dir(true), user_config_dir()};
    if (const std::optional<int> answered =
            answer_before_window(argc, argv, [&](const QStringList& arguments) {
                return program.answer(arguments, places, console);
            })) {
        return *answered;
    }
    QApplication application(argc, argv);
    use_fusion_style();
    QtDialogs dialogs;
    const showdoc::SystemClock clock;
    const Started<Window> started =
        program.start(QCoreApplication::arguments(), {places, dialogs, clock, console});
    if (!started.window) {
        return started.exit_status;
    }
    return QApplication::exec();
}

}  // namespace desktop

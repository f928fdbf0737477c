/*
 * Turns the command line and the settings into either an exit status or a shown window with the
 * given paths opened. Both entry points read the line with read_command_line and then try answer;
 * start builds the window only when that yields no status. The language table is loaded before
 * anything is answered, since the console texts come from it, and later moves into the window.
 */
#include "startup.h"

#include <string>
#include <utility>

#include "blockcaster/core/lang.h"
#include "blockcaster/core/session.h"
#include "desktop/app_setup.h"
#include "desktop/window_kit.h"

namespace blockcaster {

namespace {

// The command line as a start reads it: the program, what the line asks for and the language
// table of the start.
struct CommandLineStart {
    desktop::CommandLineProgram program;
    desktop::CommandLine line;
    Lang lang;
};

CommandLineStart read_command_line(const QStringList& arguments,
                                   const showdoc::SettingsPlaces& places) {
    CommandLineStart read;
    read.program = desktop::window_program(
        QStringLiteral("blockcaster"),
        {{"cli_source", "cli_source_help"}, {"cli_folder", "cli_folder_help"}});
    read.line = desktop::parse_command_line(arguments, read.program);
    // A language on the command line wins and the settings file's isn't read; an empty one counts
    // as none given.
    const std::string code =
        read.line.language.isEmpty() ? read_config_lang(places) : desktop::utf8(read.line.language);
    read.lang = load_lang(places.program_dir, code);
    return read;
}

// Gives the exit status of a line settled on the console, or nothing when the window is to open.
std::optional<int> answer(const CommandLineStart& read, desktop::Console& console) {
    return desktop::answer_without_window(read.line, read.program,
                                          desktop::qs_texts(text_source(read.lang)), console);
}

}  // namespace

std::optional<int> answer_command_line(const QStringList& arguments,
                                       const showdoc::SettingsPlaces& places,
                                       desktop::Console& console) {
    return answer(read_command_line(arguments, places), console);
}

Started start(const QStringList& arguments, const Startup& startup) {
    CommandLineStart read = read_command_line(arguments, startup.places);
    if (const std::optional<int> status = answer(read, startup.console)) {
        // A null window tells the caller to end with this status.
        return {nullptr, *status};
    }
    const desktop::CommandLineProgram& program = read.program;
    const desktop::CommandLine& line = read.line;
    // Moved only now, as answer still needed the table; program and line go on referring to read.
    Lang lang = std::move(read.lang);

    desktop::name_application(program);
    // Must come before the table is moved into the window, because it reads lang.code.
    desktop::install_qt_translations(desktop::qs(lang.code));

    Started started;
    // The window installs itself as the application's event filter (wheel binding, help link).
    started.window =
        std::make_unique<App>(startup.places, startup.dialogs, startup.clock, std::move(lang));
    App& window = *started.window;
    window.show();

    const StartPaths opened = start_paths(desktop::paths_of(desktop::window_paths(line)));
    if (opened.source) {
        window.open_source(desktop::path_qs(*opened.source));
    }
    if (opened.folder) {
        window.open_target_folder(desktop::path_qs(*opened.folder));
    }
    return started;
}

}  // namespace blockcaster

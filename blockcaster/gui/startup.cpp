/*
 * Turns a command line into either an exit status or a shown window that has been given its paths.
 * The language is settled first, because the console answers need its table as much as the window
 * does. The table then moves into the window, so the steps that read it must stay ahead of that.
 */
#include "startup.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "blockcaster/core/lang.h"
#include "desktop/app_setup.h"
#include "desktop/window_kit.h"

namespace blockcaster {

namespace {

// A single path is the target folder when it names one.
bool is_folder(const QString& path) {
    // With an error code, a failed lookup counts as "no folder" instead of throwing.
    std::error_code ec;
    return !path.isEmpty() && std::filesystem::is_directory(desktop::path_of(path), ec);
}

}  // namespace

Started start(const QStringList& arguments, const Startup& startup) {
    const desktop::CommandLineProgram program = desktop::window_program(
        QStringLiteral("blockcaster"),
        {{"cli_source", "cli_source_help"}, {"cli_folder", "cli_folder_help"}});
    const desktop::CommandLine line = desktop::parse_command_line(arguments, program);

    const std::string code =
        line.language.isEmpty() ? read_config_lang(startup.places) : desktop::utf8(line.language);
    Lang lang = load_lang(startup.places.program_dir, code);
    // Holds lang by reference, so it must not be called once lang has been moved into the window.
    const desktop::TextLookup t = [&lang](std::string_view key, const showdoc::Args& values) {
        return desktop::qs(lang.t(key, values));
    };
    if (const std::optional<int> status =
            desktop::answer_without_window(line, program, t, startup.console)) {
        // The null window tells the caller to end with this status.
        return {nullptr, *status};
    }

    desktop::name_application(program);
    desktop::install_qt_translations(desktop::qs(lang.code));

    Started started;
    // The window installs itself as the application's event filter (wheel binding, help link).
    started.window =
        std::make_unique<App>(startup.places, startup.dialogs, startup.clock, std::move(lang));
    App& window = *started.window;
    window.show();

    const QStringList paths = desktop::window_paths(line);
    // One path "shows" that is a folder becomes the target; one path "a.json" goes to the source.
    // Of two paths the first is taken as the source without a folder test.
    if (paths.size() == 1 && is_folder(paths.front())) {
        window.open_target_folder(paths.front());
    } else if (!paths.isEmpty()) {
        window.open_source(paths.front());
        if (paths.size() == 2) {
            window.open_target_folder(paths.back());
        }
    }
    return started;
}

}  // namespace blockcaster

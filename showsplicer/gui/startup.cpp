#include "startup.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/app_setup.h"
#include "showsplicer/core/lang.h"

namespace showsplicer {

Started start(const QStringList& arguments, const Startup& startup) {
    const desktop::CommandLineProgram program = desktop::window_program(
        QStringLiteral("showsplicer"),
        {{"cli_source", "cli_source_help"}, {"cli_target", "cli_target_help"}}, true);
    const desktop::CommandLine line = desktop::parse_command_line(arguments, program);

    std::optional<std::string> language;
    if (!line.language.isEmpty()) {
        language = line.language.toStdString();
    }
    // The language the window starts in; the settings file is read here only.
    const std::string code =
        start_language(language ? language : load_last_language(startup.places));
    // Its table, read once it is needed: for an answer given without the window, or the window.
    std::optional<Language> language_read;
    const auto language_table = [&]() -> Language& {
        if (!language_read) {
            language_read = load_language(startup.places.program_dir, code);
        }
        return *language_read;
    };
    const desktop::TextLookup lookup = [&](std::string_view key, const showdoc::Args& values) {
        return QString::fromStdString(t(language_table().table, key, values));
    };
    if (const std::optional<int> status =
            desktop::answer_without_window(line, program, lookup, startup.console)) {
        return {nullptr, *status};
    }

    desktop::name_application(program);
    desktop::install_qt_translations(QString::fromStdString(code));

    Started started;
    started.window = std::make_unique<OrvantoCueGUI>(startup.places, startup.dialogs, startup.clock,
                                                     std::move(language_table()));
    OrvantoCueGUI& window = *started.window;
    window.show();
    const QStringList paths = desktop::window_paths(line);
    if (!paths.isEmpty()) {
        window.open_source(paths.front());
    }
    if (paths.size() == 2) {
        window.open_target(paths.back());
    }
    return started;
}

}  // namespace showsplicer

/*
 * Turns the arguments into either an exit status or an open window. The language code is settled
 * before anything is answered, because the answers given without a window are looked up in that
 * language too. Only when no such answer is due is the window built, shown and then handed the
 * paths, the source before the target.
 */
#include "startup.h"

#include <optional>
#include <string>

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
    // Its table, for the answers given without the window, read only when one is given: the
    // window reads its own tables.
    std::optional<Table> table;
    // The first key looked up fills the table and later ones reuse it. When no language file has
    // the chosen code, the table is set but empty, so the folder isn't searched again.
    const desktop::TextLookup lookup = [&](std::string_view key, const showdoc::Args& values) {
        if (!table) {
            table.emplace();
            for (const LangFile& file : lang_files(startup.places.program_dir)) {
                if (file.code == code) {
                    *table = load_language_file(file.path);
                }
            }
        }
        return QString::fromStdString(t(*table, key, values));
    };
    if (const std::optional<int> status =
            desktop::answer_without_window(line, program, lookup, startup.console)) {
        return {nullptr, *status};
    }

    desktop::name_application(program);

    Started started;
    started.window =
        std::make_unique<OrvantoCueGUI>(startup.places, startup.dialogs, startup.clock, code);
    OrvantoCueGUI& window = *started.window;
    window.show();
    // With one path only the source is opened; front and back differ only when there are two.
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

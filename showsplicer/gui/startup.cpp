#include "startup.h"

#include <optional>
#include <string>

#include "showsplicer/core/lang.h"

namespace showsplicer {

namespace {

// The command line as a start reads it: the program, what the line asks for and the language the
// window starts in.
struct CommandLineStart {
    desktop::CommandLineProgram program;
    desktop::CommandLine line;
    std::string code;
};

CommandLineStart read_command_line(const QStringList& arguments,
                                   const showdoc::SettingsPlaces& places) {
    CommandLineStart read;
    read.program = desktop::window_program(
        QStringLiteral("showsplicer"),
        {{"cli_source", "cli_source_help"}, {"cli_target", "cli_target_help"}}, true);
    read.line = desktop::parse_command_line(arguments, read.program);
    std::optional<std::string> language;
    if (!read.line.language.isEmpty()) {
        language = read.line.language.toStdString();
    }
    // The language the window starts in; the settings file is read here only.
    read.code = start_language(language ? language : load_last_language(places));
    return read;
}

std::optional<int> answer(const CommandLineStart& read, const showdoc::SettingsPlaces& places,
                          desktop::Console& console) {
    // Its table, for the answers given without the window, read only when one is given: the
    // window reads its own tables.
    std::optional<Table> table;
    const desktop::TextLookup lookup = [&](std::string_view key, const showdoc::Args& values) {
        if (!table) {
            table.emplace();
            for (const LangFile& file : lang_files(places.program_dir)) {
                if (file.code == read.code) {
                    *table = load_language_file(file.path);
                }
            }
        }
        return QString::fromStdString(t(*table, key, values));
    };
    return desktop::answer_without_window(read.line, read.program, lookup, console);
}

}  // namespace

std::optional<int> answer_command_line(const QStringList& arguments,
                                       const showdoc::SettingsPlaces& places,
                                       desktop::Console& console) {
    return answer(read_command_line(arguments, places), places, console);
}

Started start(const QStringList& arguments, const Startup& startup) {
    const CommandLineStart read = read_command_line(arguments, startup.places);
    if (const std::optional<int> status = answer(read, startup.places, startup.console)) {
        return {nullptr, *status};
    }
    const desktop::CommandLineProgram& program = read.program;
    const desktop::CommandLine& line = read.line;
    const std::string& code = read.code;

    desktop::name_application(program);

    Started started;
    started.window =
        std::make_unique<OrvantoCueGUI>(startup.places, startup.dialogs, startup.clock, code);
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

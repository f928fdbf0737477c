#include "startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <optional>
#include <string>

#include "showsplicer/core/lang.h"

#ifndef ORV_VERSION
#define ORV_VERSION "dev"
#endif

namespace showsplicer {

namespace {

desktop::CommandLineProgram command_line_program() {
    desktop::CommandLineProgram program;
    program.name = QStringLiteral("showsplicer");
    program.version = QStringLiteral(ORV_VERSION);
    program.paths = {{"cli_source", "cli_source_help"}, {"cli_target", "cli_target_help"}};
    program.nested = true;
    for (const std::string_view code : kLanguageCodes) {
        program.languages.append(
            QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
    }
    return program;
}

}  // namespace

Started start(const QStringList& arguments, const Startup& startup) {
    const desktop::CommandLineProgram program = command_line_program();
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

    QCoreApplication::setApplicationName(program.name);
    QCoreApplication::setApplicationVersion(program.version);
    // The desktop entry, through which the desktop finds the program's icon and name.
    QGuiApplication::setDesktopFileName(program.name);

    Started started;
    started.window =
        std::make_unique<OrvantoCueGUI>(startup.places, startup.dialogs, startup.clock, code);
    OrvantoCueGUI& window = *started.window;
    window.show();
    if (!line.paths.isEmpty()) {
        window.open_source(desktop::command_line_path(line.paths.front()));
    }
    if (line.paths.size() == 2) {
        window.open_target(desktop::command_line_path(line.paths.back()));
    }
    return started;
}

}  // namespace showsplicer

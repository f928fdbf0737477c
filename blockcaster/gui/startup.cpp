#include "startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "blockcaster/core/lang.h"
#include "desktop/app_setup.h"
#include "showdoc/files.h"

#ifndef ORV_VERSION
#define ORV_VERSION "dev"
#endif

namespace blockcaster {

namespace {

desktop::CommandLineProgram command_line_program() {
    desktop::CommandLineProgram program;
    program.name = QStringLiteral("blockcaster");
    program.version = QStringLiteral(ORV_VERSION);
    program.paths = {{"cli_source", "cli_source_help"}, {"cli_folder", "cli_folder_help"}};
    for (const std::string_view code : kLanguageCodes) {
        program.languages.append(
            QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
    }
    return program;
}

bool is_folder(const QString& path) {
    std::error_code ec;
    return !path.isEmpty() &&
           std::filesystem::is_directory(showdoc::path_from_utf8(path.toStdString()), ec);
}

}  // namespace

Started start(const QStringList& arguments, const Startup& startup) {
    const desktop::CommandLineProgram program = command_line_program();
    const desktop::CommandLine line = desktop::parse_command_line(arguments, program);

    const std::string code =
        line.language.isEmpty() ? read_config_lang(startup.places) : line.language.toStdString();
    Lang lang = load_lang(startup.places.program_dir, code);
    const desktop::TextLookup t = [&lang](std::string_view key, const showdoc::Args& values) {
        return QString::fromStdString(lang.t(key, values));
    };
    if (const std::optional<int> status =
            desktop::answer_without_window(line, program, t, startup.console)) {
        return {nullptr, *status};
    }

    QCoreApplication::setApplicationName(program.name);
    QCoreApplication::setApplicationVersion(program.version);
    // The desktop entry, through which the desktop finds the program's icon and name.
    QGuiApplication::setDesktopFileName(program.name);
    desktop::install_qt_translations(QString::fromStdString(lang.code));

    Started started;
    // The window installs itself as the application's event filter (wheel binding, help link).
    started.window =
        std::make_unique<App>(startup.places, startup.dialogs, startup.clock, std::move(lang));
    App& window = *started.window;
    window.show();

    QStringList paths;
    for (const QString& argument : line.paths) {
        paths.append(desktop::command_line_path(argument));
    }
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

/*
 * Turns a command line into either an exit status or an open window. Both entry points read the
 * line and the starting language, then see whether it can be answered without a window. Only when
 * no status comes back does start name the application, install Qt's translations, build the
 * window and open the shows given. The language table is loaded on first need, at most once per
 * run.
 */
#include "startup.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/app_setup.h"
#include "desktop/window_kit.h"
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
    // A language on the line fills the optional, and the conditional below then skips
    // load_last_language; without one, the saved language goes to start_language.
    if (!read.line.language.isEmpty()) {
        language = read.line.language.toStdString();
    }
    // The language the window starts in; the settings file is read here only.
    read.code = start_language(language ? language : load_last_language(places));
    return read;
}

// The language's table, read once it is needed: for an answer given without the window, or the
// window.
class LanguageRead {
  public:
    // Keeps references only, so the places and the code must outlive this object.
    LanguageRead(const showdoc::SettingsPlaces& places, const std::string& code)
        : places_(places), code_(code) {}
    Language& get() {
        if (!read_) {
            read_ = load_language(places_.program_dir, code_);
        }
        return *read_;
    }

  private:
    const showdoc::SettingsPlaces& places_;
    const std::string& code_;
    std::optional<Language> read_;
};

std::optional<int> answer(const CommandLineStart& read, LanguageRead& language,
                          desktop::Console& console) {
    const desktop::TextLookup lookup = [&](std::string_view key, const showdoc::Args& values) {
        return desktop::qs(t(language.get().table, key, values));
    };
    return desktop::answer_without_window(read.line, read.program, lookup, console);
}

}  // namespace

std::optional<int> answer_command_line(const QStringList& arguments,
                                       const showdoc::SettingsPlaces& places,
                                       desktop::Console& console) {
    const CommandLineStart read = read_command_line(arguments, places);
    LanguageRead language(places, read.code);
    return answer(read, language, console);
}

Started start(const QStringList& arguments, const Startup& startup) {
    const CommandLineStart read = read_command_line(arguments, startup.places);
    LanguageRead language(startup.places, read.code);
    // Tests whether a status is present, not its value: a status of 0 ends the start here too,
    // with no window.
    if (const std::optional<int> status = answer(read, language, startup.console)) {
        return {nullptr, *status};
    }

    desktop::name_application(read.program);
    desktop::install_qt_translations(QString::fromStdString(read.code));

    Started started;
    // Moves the table out of language, so get() must not be used after this.
    started.window = std::make_unique<OrvantoCueGUI>(startup.places, startup.dialogs, startup.clock,
                                                     std::move(language.get()));
    OrvantoCueGUI& window = *started.window;
    window.show();
    const QStringList paths = desktop::window_paths(read.line);
    if (!paths.isEmpty()) {
        window.open_source(paths.front());
    }
    // With a single path front and back are the same, so the count decides: one path is the source
    // alone, two are source, then target.
    if (paths.size() == 2) {
        window.open_target(paths.back());
    }
    return started;
}

}  // namespace showsplicer

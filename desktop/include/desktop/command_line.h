// The command line of both window programs: paths to open after the options, --lang, --help and
// --version. Parsed with QCommandLineParser; the help and the messages come from the program's
// language table, so they read in the language the program starts in.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"

namespace desktop {

// Where a program writes its answer to --help, --version or a wrong command line.
class Console {
  public:
    virtual ~Console() = default;
    virtual void print(const QString& text) = 0;        // the answer asked for
    virtual void print_error(const QString& text) = 0;  // what is wrong
};

// Standard output and standard error, as UTF-8. On Windows, where a window program has no
// console, a message box instead.
class SystemConsole final : public Console {
  public:
    void print(const QString& text) override;
    void print_error(const QString& text) override;
};

// A program's text by key with named values filled: its language table.
using TextLookup = std::function<QString(std::string_view key, const showdoc::Args& values)>;

// A path the program takes after its options.
struct PathArgument {
    std::string_view name_key;  // its name in the help ("SOURCE")
    std::string_view help_key;  // its line in the help
};

struct CommandLineProgram {
    QString name;                     // "blockcaster"
    QString version;                  // "1.0.0"
    std::vector<PathArgument> paths;  // in order, each optional
    bool nested = false;              // a later path only with the ones before: [A [B]]
    QStringList languages;            // the codes --lang takes
};

// One of the window programs: its name, the paths it takes, the version of this build and the
// codes of the four languages.
CommandLineProgram window_program(const QString& name, std::vector<PathArgument> paths,
                                  bool nested = false);

// What a command line asks for.
struct CommandLine {
    enum class Problem { None, UnknownOption, MissingValue, UnknownLanguage, TooManyPaths };

    bool help = false;
    bool version = false;
    QString language;   // --lang; empty when not given
    QStringList paths;  // as given
    Problem problem = Problem::None;
    QString problem_detail;  // the option, the language code or the first path too many
};

class Dialogs;

// What a program's start needs from the system; tests pass scripted dialogs, a console of their
// own and their own folders.
struct Startup {
    showdoc::SettingsPlaces places;
    Dialogs& dialogs;
    const showdoc::Clock& clock;
    Console& console;
};

// A start's result: the shown window, or, when the command line opens none, the exit status.
template <typename Window>
struct Started {
    std::unique_ptr<Window> window;
    int exit_status = 0;
};

// arguments[0] is the program.
CommandLine parse_command_line(const QStringList& arguments, const CommandLineProgram& program);

// The usage line, the program's description, its paths and its options, one per line.
QString help_text(const CommandLineProgram& program, const TextLookup& t);

// Answers a command line that opens no window: prints what is wrong and where the help is (exit
// status 2), else the help or the version (0). Nothing when the window is to open.
std::optional<int> answer_without_window(const CommandLine& line, const CommandLineProgram& program,
                                         const TextLookup& t, Console& console);

// The answer of a program to a command line that opens no window (answer_without_window), from
// the program's arguments; nothing when the window is to open.
using EarlyAnswer = std::function<std::optional<int>(const QStringList& arguments)>;

// Gives answer the command line with only a QCoreApplication, before any window system is needed,
// so that --help, --version and a wrong command line are answered without a display; the
// QCoreApplication is gone again when it returns, for main to make its QApplication when nothing
// was answered. On Windows, where a window program answers in a message box, nothing is answered
// here (the window system is always there): the start answers.
std::optional<int> answer_before_window(int& argc, char** argv, const EarlyAnswer& answer);

// Names the application after the program (its name and version), and its desktop entry, through
// which the desktop finds the program's icon and name. Called once the window is to open.
void name_application(const CommandLineProgram& program);

// The command line's paths as the window opens them (command_line_path), in order.
QStringList window_paths(const CommandLine& line);

// A path from the command line as the window opens it: made absolute against the working
// directory, with the platform's separators. An empty argument stays empty, so that it fails as
// a path that can't be used.
QString command_line_path(const QString& argument);

}  // namespace desktop

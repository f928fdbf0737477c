/*
 * Reads a window program's command line and answers the cases that need no window.
 * parse_command_line turns the arguments into a CommandLine that holds either a problem or the
 * options and paths; answer_without_window then prints a message, the help or the version and
 * gives an exit status, or returns nothing so that the window can open. Both work from one
 * CommandLineProgram, so the paths and languages accepted are those the help lists. Texts come
 * from the lookup passed in, and output goes through a Console.
 */
#include "desktop/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "desktop/dialogs.h"
#include "desktop/window_kit.h"
#include "orv_version.h"
#include "showdoc/language.h"

namespace desktop {

namespace {

const QString kLang = QStringLiteral("lang");

// Lines of two columns, the second starting at the same place in each.
QString two_columns(const QList<QPair<QString, QString>>& rows) {
    // For the first columns "-h" and "--lang" the width is 6; each is padded to 8 after two
    // leading spaces, so the second column starts after 10 characters.
    qsizetype width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    QString out;
    for (const auto& row : rows) {
        out += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second +
               QLatin1Char('\n');
    }
    return out;
}

// The text on standard output, or on standard error when it says what is wrong; on Windows, where
// a window program has no console, in a message box.
void answer(const QString& text, bool problem) {
#ifdef _WIN32
    // The final line break is meant for a terminal, so it is trimmed off here. exec() waits until
    // the box is closed.
    make_message_box(nullptr, problem ? QMessageBox::Warning : QMessageBox::Information,
                     QCoreApplication::applicationName(), text.trimmed())
        ->exec();
#else
    std::FILE* stream = problem ? stderr : stdout;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
#endif
}

}  // namespace

void SystemConsole::print(const QString& text) {
    answer(text, false);
}

void SystemConsole::print_error(const QString& text) {
    answer(text, true);
}

CommandLineProgram window_program(const QString& name, std::vector<PathArgument> paths,
                                  bool nested) {
    CommandLineProgram program;
    program.name = name;
    program.version = QStringLiteral(ORV_VERSION);
    program.paths = std::move(paths);
    program.nested = nested;
    for (const std::string_view code : showdoc::kLanguageCodes) {
        program.languages.append(qs(code));
    }
    return program;
}

CommandLine parse_command_line(const QStringList& arguments, const CommandLineProgram& program) {
    QCommandLineParser parser;
    // Options are recognised after a path as well: in "file --help" the second word is an option,
    // not a path.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption lang(kLang, QString(), QStringLiteral("code"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(lang);
    parser.addOption(help);
    parser.addOption(version);

    CommandLine line;
    // parse() only reports whether it succeeded. process() would print Qt's own message and end
    // the program, leaving no chance to answer in the chosen language.
    const bool parsed = parser.parse(arguments);
    // A valid --lang holds even when something else is wrong, so that the message about it reads
    // in the language asked for.
    if (parser.isSet(lang)) {
        line.language = parser.value(lang);
        if (!program.languages.contains(line.language)) {
            line.problem = CommandLine::Problem::UnknownLanguage;
            line.problem_detail = line.language;
            // The language is thus either empty or one of the program's codes; the rejected one
            // lives on in problem_detail.
            line.language.clear();
        }
    }
    // Replaces an unknown language found above, so a bad option is the problem reported when both
    // occur.
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            line.problem = CommandLine::Problem::UnknownOption;
            const QString& name = unknown.front();
            // The parser gives names without dashes: "x" is shown as "-x" and "colour" as
            // "--colour".
            line.problem_detail =
                (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        } else {
            // The only other failure: an option without its value.
            line.problem = CommandLine::Problem::MissingValue;
            line.problem_detail = QStringLiteral("--") + kLang;
        }
        return line;
    }
    // An unknown language leaves help, version and paths unset, so even together with --help it is
    // answered as an error.
    if (line.problem != CommandLine::Problem::None) {
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    line.paths = parser.positionalArguments();
    if (line.paths.size() > static_cast<qsizetype>(program.paths.size())) {
        line.problem = CommandLine::Problem::TooManyPaths;
        // The first path too many: if two are allowed, "a b c" reports "c", at index 2.
        line.problem_detail = line.paths.at(static_cast<qsizetype>(program.paths.size()));
    }
    return line;
}

QString help_text(const CommandLineProgram& program, const TextLookup& t) {
    QString usage = t("cli_usage", {}) + QLatin1Char(' ') + program.name + QStringLiteral(" [") +
                    t("cli_options_placeholder", {}) + QLatin1Char(']');
    // Collects the brackets that close at the end when paths are nested. Two paths A and B then
    // read "[A [B]]", as B can only follow A; otherwise each closes at once, giving "[A] [B]".
    QString closing;
    for (const PathArgument& path : program.paths) {
        usage += QStringLiteral(" [") + t(path.name_key, {});
        (program.nested ? closing : usage) += QLatin1Char(']');
    }
    usage += closing;

    QList<QPair<QString, QString>> paths;
    for (const PathArgument& path : program.paths) {
        paths.append({t(path.name_key, {}), t(path.help_key, {})});
    }
    const QString codes = program.languages.join(QStringLiteral(", "));
    const QList<QPair<QString, QString>> options = {
        {QStringLiteral("--lang ") + t("cli_lang_placeholder", {}),
         t("cli_lang_help", {{"codes", utf8(codes)}})},
        {QStringLiteral("-h, --help"), t("cli_help_help", {})},
        {QStringLiteral("-v, --version"), t("cli_version_help", {})},
    };
    return usage + QLatin1Char('\n') + t("cli_description", {}) + QStringLiteral("\n\n") +
           t("cli_arguments_title", {}) + QLatin1Char('\n') + two_columns(paths) +
           QLatin1Char('\n') + t("cli_options_title", {}) + QLatin1Char('\n') +
           two_columns(options);
}

std::optional<int> answer_without_window(const CommandLine& line, const CommandLineProgram& program,
                                         const TextLookup& t, Console& console) {
    QString problem;
    switch (line.problem) {
        case CommandLine::Problem::None:
            break;
        case CommandLine::Problem::UnknownOption:
            problem = t("cli_unknown_option", {{"option", utf8(line.problem_detail)}});
            break;
        case CommandLine::Problem::MissingValue:
            problem = t("cli_missing_value", {{"option", utf8(line.problem_detail)}});
            break;
        case CommandLine::Problem::UnknownLanguage:
            problem = t("cli_unknown_language",
                        {{"code", utf8(line.problem_detail)},
                         {"codes", utf8(program.languages.join(QStringLiteral(", ")))}});
            break;
        case CommandLine::Problem::TooManyPaths:
            problem = t("cli_too_many_paths",
                        {{"path", utf8(line.problem_detail)}, {"count", program.paths.size()}});
            break;
    }
    // A problem outweighs --help, and --help outweighs --version. Status 2 stands for a wrong
    // command line, 0 for an answer that was asked for.
    if (!problem.isEmpty()) {
        console.print_error(problem + QLatin1Char('\n') +
                            t("cli_see_help", {{"program", utf8(program.name)}}) +
                            QLatin1Char('\n'));
        return 2;
    }
    if (line.help) {
        console.print(help_text(program, t));
        return 0;
    }
    if (line.version) {
        console.print(program.name + QLatin1Char(' ') + program.version + QLatin1Char('\n'));
        return 0;
    }
    // No value means that nothing was answered and the window should open.
    return std::nullopt;
}

std::optional<int> answer_before_window(int& argc, char** argv, const EarlyAnswer& answer) {
#ifdef _WIN32
    static_cast<void>(argc);
    static_cast<void>(argv);
    static_cast<void>(answer);
    // Answers here are shown in message boxes, which need a QApplication, so nothing is answered
    // this early.
    return std::nullopt;
#else
    // Lives only for this call. Qt allows one application object at a time, so it must be gone
    // before the caller makes the QApplication.
    const QCoreApplication application(argc, argv);
    return answer(QCoreApplication::arguments());
#endif
}

void name_application(const CommandLineProgram& program) {
    // These setters are static, so they don't need an application object to exist yet.
    QCoreApplication::setApplicationName(program.name);
    QCoreApplication::setApplicationVersion(program.version);
    QGuiApplication::setDesktopFileName(program.name);
}

QStringList window_paths(const CommandLine& line) {
    QStringList paths;
    for (const QString& argument : line.paths) {
        paths.append(command_line_path(argument));
    }
    return paths;
}

QString command_line_path(const QString& argument) {
    // Made absolute, an empty argument would turn into the current folder; it stays empty instead.
    if (argument.isEmpty()) {
        return argument;
    }
    // From /home/user, "../a//b" becomes /home/a/b. The path is worked out as text only: it
    // needn't exist, and links aren't resolved.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(argument)));
}

}  // namespace desktop

// The command line, through the start-up that main runs: paths opened as the buttons would open
// them, --lang for one run, and the answers given without a window.
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <ostream>
#include <vector>

#include "app_fixture.h"
#include "fake_console.h"
#include "startup.h"

namespace bctest {
namespace {

// Arguments after the program's name. "@show" is a show file in the work folder, "@odd" one named
// like an option ("-odd.json"), "@folder" a folder of shows in it, "@missing" a name that doesn't
// exist there; a relative path is taken from the work folder, the working directory of the start.
struct CommandLineCase {
    // Becomes the end of the test's name in GoogleTest, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    // Also decides how much is checked: from 0 up the test ends after the console and dialog
    // checks, and the fields for language, source, folder and error aren't read.
    int exit_status;       // -1: the window opens
    // Compared only when the window opens. For the other cases the language shows in the wording
    // expected in printed or problem.
    const char* language;  // the window's language, or the help's
    const char* source;    // the source loaded ("@show"), or nullptr
    const char* folder;    // the target folder chosen, or nullptr
    // The text is built with the path of "@missing", so a case that expects an error box must pass
    // that argument.
    const char* error;     // the key of the error box's text, or nullptr for none
    // With nullptr the output must be empty, not merely unchecked; the same holds for problem.
    const char* printed;   // a part of what was printed on standard output, or nullptr
    const char* problem;   // a part of what was printed on standard error, or nullptr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase. Without it, failure messages would show the case as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves both the parameterized test and the plain TEST_F tests below. The latter have no
// parameter, so SetUp and the helpers must not call GetParam().
class CommandLineTest : public AppTest, public ::testing::WithParamInterface<CommandLineCase> {
  protected:
    void SetUp() override {
        write_bytes(work / "show.json", kSourceShow);
        write_bytes(work / "-odd.json", kSourceShow);
        fs::create_directories(work / "shows");
        write_bytes(work / "shows" / "a.json", kSourceShow);
        // Must be read before the next line changes it, since TearDown goes back to it.
        previous_directory_ = fs::current_path();
        fs::current_path(work);
    }
    // The working directory belongs to the whole process: left as it is, it would carry over into
    // later tests, and Windows refuses to remove a folder that is in use as one. TearDown also
    // runs after a failed ASSERT in the test body.
    void TearDown() override { fs::current_path(previous_directory_); }

    // Used for the arguments and for the expected paths alike. RelativePaths passes "show.json"
    // but expects "@show", so the label must show the full path under work even though a relative
    // one was given.
    fs::path expand(std::string_view argument) const {
        if (argument == "@show")
            return work / "show.json";
        if (argument == "@folder")
            return work / "shows";
        // SetUp doesn't create this file, which is the point of the name.
        if (argument == "@missing")
            return work / "missing.json";
        // Stands only for an expected source. The case itself passes the bare "-odd.json" after
        // "--", because a full path wouldn't begin with a dash and so wouldn't look like an
        // option.
        if (argument == "@odd")
            return work / "-odd.json";
        return showdoc::path_from_utf8(argument);
    }

    // Takes the language from the caller, where t() takes it from the settings file: in a run with
    // --lang the file still says "en", so t() would give the wrong texts.
    QString text_in(std::string_view code, std::string_view key,
                    const showdoc::Args& args = {}) const {
        return qs(blockcaster::load_lang(program_dir, code).t(key, args));
    }

    desktop::FakeConsole console;

  private:
    fs::path previous_directory_;
};

TEST_P(CommandLineTest, StartsAsTheArgumentsSay) {
    const CommandLineCase& c = GetParam();
    // The program's name comes first, as in argv.
    QStringList arguments = {QStringLiteral("blockcaster")};
    for (const std::string& argument : c.arguments) {
        // Names with '@' become full paths; everything else goes through unchanged, so that
        // relative paths are resolved by the start-up code.
        arguments << (argument.starts_with('@') ? path_qs(expand(argument)) : qs(argument));
    }
    const std::string settings_before = read_bytes(program_dir / "config.cfg");

    blockcaster::Started started =
        blockcaster::start(arguments, {places(), dialogs, clock, console});
    // Handing the window to the fixture lets w(), title() and the other helpers look at it, and
    // leaves its destruction to the fixture. It is null when the start ended with an exit status.
    app = std::move(started.window);
    // What main asks before any window system is needed gives the same answer.
    desktop::FakeConsole early;
    // An empty optional means that the command line leaves nothing to answer and the window should
    // open, which the cases write as -1. A console of its own keeps this output apart, so both can
    // be compared whole.
    EXPECT_EQ(blockcaster::answer_command_line(arguments, places(), early),
              c.exit_status >= 0 ? std::optional<int>(c.exit_status) : std::nullopt);
    EXPECT_EQ(early.out, console.out);
    EXPECT_EQ(early.err, console.err);

    // The settings are read, never written, at start.
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), settings_before);
    EXPECT_FALSE(fs::exists(user_config));
    if (c.printed != nullptr) {
        EXPECT_TRUE(console.out.contains(qs(c.printed))) << console.out.toStdString();
    } else {
        EXPECT_TRUE(console.out.isEmpty()) << console.out.toStdString();
    }
    if (c.problem != nullptr) {
        EXPECT_TRUE(console.err.contains(qs(c.problem))) << console.err.toStdString();
    } else {
        EXPECT_TRUE(console.err.isEmpty()) << console.err.toStdString();
    }

    // A start that ends with a status must leave no window behind and must not have used a dialog,
    // not even for a wrong option: such messages belong on the console.
    if (c.exit_status >= 0) {
        EXPECT_EQ(app, nullptr);
        EXPECT_EQ(started.exit_status, c.exit_status);
        EXPECT_TRUE(dialogs.calls.isEmpty());
        return;
    }
    // An ASSERT, since everything below goes through the window.
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->isVisible());
    EXPECT_EQ(title(), text_in(c.language, "app_title"));
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), qs(c.language));

    if (c.source != nullptr) {
        // Both "@show" and "@odd" hold kSourceShow, which has four cues.
        EXPECT_EQ(cue_lines().size(), 4);
        EXPECT_TRUE(w<QLabel>("lbl_source")->text().contains(path_qs(expand(c.source))));
        // A source is enough to enable the button: the ShowFile case gets here without a folder.
        EXPECT_TRUE(w<QPushButton>("btn_apply")->isEnabled());
    } else {
        EXPECT_TRUE(cue_lines().isEmpty());
        EXPECT_EQ(w<QLabel>("lbl_source")->text(), text_in(c.language, "no_source_loaded"));
    }
    if (c.folder != nullptr) {
        EXPECT_EQ(w<QLineEdit>("ent_folder")->text(),
                  text_in(c.language, "folder_selected",
                          {{"path", showdoc::path_to_utf8(expand(c.folder))}}));
        // SetUp puts only this file into the folder.
        EXPECT_EQ(file_rows(), QStringList{QStringLiteral("a.json")});
    } else {
        EXPECT_EQ(w<QLineEdit>("ent_folder")->text(), text_in(c.language, "no_folder_selected"));
    }
    const auto errors = dialogs.calls_of(QStringLiteral("error"));
    if (c.error == nullptr) {
        // The message after << is evaluated only when the check fails, that is when the list isn't
        // empty, so front() has an element to return.
        EXPECT_TRUE(errors.isEmpty()) << errors.front().text.toStdString();
    } else {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.front().title, text_in(c.language, "error"));
        // Compares only the beginning, so the box may add details after the translated text.
        EXPECT_TRUE(errors.front().text.startsWith(
            text_in(c.language, c.error, {{"path", showdoc::path_to_utf8(expand("@missing"))}})))
            << errors.front().text.toStdString();
    }
}

// The values after the arguments are, in order: exit status, language, source, folder, error,
// printed, problem. Several cases fix which rule wins. In ErrorBeforeHelp an unknown language
// gives status 2 although --help stands before it. In UnknownOptionBeforeTheLanguage the message
// is German although --lang=de follows the wrong option, so the language can't be settled argument
// by argument. In UnknownLanguage the message falls back to the settings' English. MissingFolder
// still loads the source when the second path fails, and a single missing path is reported as a
// file that failed to load.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, -1, "en", nullptr, nullptr, nullptr, nullptr, nullptr},
        CommandLineCase{
            "ShowFile", {"@show"}, -1, "en", "@show", nullptr, nullptr, nullptr, nullptr},
        CommandLineCase{
            "Folder", {"@folder"}, -1, "en", nullptr, "@folder", nullptr, nullptr, nullptr},
        CommandLineCase{"FileAndFolder",
                        {"@show", "@folder"},
                        -1,
                        "en",
                        "@show",
                        "@folder",
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"RelativePaths",
                        {"show.json", "shows"},
                        -1,
                        "en",
                        "@show",
                        "@folder",
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"PathAfterDoubleDash",
                        {"--", "-odd.json"},
                        -1,
                        "en",
                        "@odd",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"MissingPath",
                        {"@missing"},
                        -1,
                        "en",
                        nullptr,
                        nullptr,
                        "failed_load",
                        nullptr,
                        nullptr},
        CommandLineCase{"MissingFolder",
                        {"@show", "@missing"},
                        -1,
                        "en",
                        "@show",
                        nullptr,
                        "folder_not_found",
                        nullptr,
                        nullptr},
        CommandLineCase{
            "Language", {"--lang", "fr"}, -1, "fr", nullptr, nullptr, nullptr, nullptr, nullptr},
        CommandLineCase{"LanguageAfterThePaths",
                        {"@show", "@folder", "--lang=es"},
                        -1,
                        "es",
                        "@show",
                        "@folder",
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"Version",
                        {"--version"},
                        0,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        "blockcaster 1.0.0\n",
                        nullptr},
        CommandLineCase{"HelpInTheSettingsLanguage",
                        {"-h", "@show"},
                        0,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        "Usage: blockcaster [OPTIONS] [SOURCE] [FOLDER]\n",
                        nullptr},
        CommandLineCase{"HelpInTheLanguageAsked",
                        {"--lang", "de", "--help"},
                        0,
                        "de",
                        nullptr,
                        nullptr,
                        nullptr,
                        "Aufruf: blockcaster [OPTIONEN] [QUELLE] [ORDNER]\n"
                        "Überträgt einen Gruppenblock",
                        nullptr},
        CommandLineCase{"UnknownLanguage",
                        {"--lang", "nl", "@show"},
                        2,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Unknown language “nl”: use one of de, en, fr, es.\n"
                        "“blockcaster --help” lists the options.\n"},
        CommandLineCase{"LanguageWithoutCode",
                        {"--lang"},
                        2,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "The option --lang needs a value.\n"},
        CommandLineCase{"UnknownOption",
                        {"--verbose"},
                        2,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Unknown option: --verbose\n"},
        CommandLineCase{"UnknownOptionInTheLanguageAsked",
                        {"--lang", "fr", "--bogus"},
                        2,
                        "fr",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Option inconnue : --bogus\n"
                        "« blockcaster --help » affiche les options.\n"},
        CommandLineCase{"UnknownOptionBeforeTheLanguage",
                        {"--bogus", "--lang=de"},
                        2,
                        "de",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Unbekannte Option: --bogus\n"},
        CommandLineCase{"ThreePaths",
                        {"@show", "@folder", "extra"},
                        2,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Too many arguments, starting with “extra” (paths allowed: at most 2).\n"},
        CommandLineCase{"ErrorBeforeHelp",
                        {"--help", "--lang", "xx"},
                        2,
                        "en",
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        "Unknown language “xx”"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// --lang holds for the run only: a language picked in the window is saved as usual.
TEST_F(CommandLineTest, LanguageOfTheRunIsNotSavedButAPickIs) {
    app = blockcaster::start(
              {QStringLiteral("blockcaster"), QStringLiteral("--lang"), QStringLiteral("es")},
              {places(), dialogs, clock, console})
              .window;
    ASSERT_NE(app, nullptr);
    // These are the bytes the fixture wrote itself, with a bare line feed on every platform. After
    // the pick the program has written the file, so the check below expects the platform's line
    // end.
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), "language=en\n");
    // The window runs in Spanish and the settings say English, so picking French differs from
    // both, and the saved code can only come from the pick.
    pick_language(QStringLiteral("fr"));
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), platform_text("language=fr\n"));
}

TEST_F(CommandLineTest, WindowHasTheProgramsIcon) {
    app = blockcaster::start({QStringLiteral("blockcaster")}, {places(), dialogs, clock, console})
              .window;
    ASSERT_NE(app, nullptr);
    const QIcon icon = app->windowIcon();
    for (const int size : {16, 32, 48, 256}) {
        // QIcon may return a smaller pixmap than asked for when it has no image that large, and an
        // empty one when it has none at all, so comparing sizes catches a missing icon as well as
        // one without large images.
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    }
    // This name is a property of the application, not of the window. Desktops such as those on
    // Wayland use it to match a window with its desktop entry and icon.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("blockcaster"));
}

}  // namespace
}  // namespace bctest

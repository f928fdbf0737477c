// The command line, through the start-up that main runs: the source and target shows loaded as
// the "..." buttons would load them, --lang for one run, and the answers given without a window.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <optional>
#include <ostream>
#include <vector>

#include "fake_console.h"
#include "gui_fixture.h"
#include "showdoc/json.h"
#include "startup.h"

namespace showsplicer::gui_test {
namespace {

// Runs the program's start-up with an argument list and checks what comes of it: an open window
// with its shows and language, or an exit status with printed text. SetUp lays out the settings
// file, the language files and two shows, and makes the work folder the current directory; expand
// turns a table row's placeholders into paths there. One parameterised body then checks each row
// of the table at the end, while two plain tests on the same class cover the window's icon and the
// saving of the language. The start-up writes to the console that the checks read back.
constexpr const char* kSource =
    R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [{"name": "Intro"}]}})";
// The empty cue list is enough for a target. Its name is what the test later looks for in the
// window to tell that the target was loaded.
constexpr const char* kTarget =
    R"({"show": {"name": "Winterball", "ID": "WB-1", "description": "Ballroom", "patternCue": []}})";

// Arguments after the program's name. "@source" and "@target" are shows in the data folder,
// "@missing" a name that doesn't exist there; a relative path is taken from the data folder, the
// working directory of the start.
struct CommandLineCase {
    // This becomes part of the googletest name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> arguments;
    int exit_status;       // -1: the window opens
    // Read only when a window opens. For rows that exit, the language shows in the printed text
    // instead, as in the French help.
    const char* language;  // the window's language
    bool source_loaded;
    bool target_loaded;
    const char* error;    // the key of the error box's text, or nullptr for none
    // nullptr demands that nothing was printed; it doesn't mean that the output goes unchecked.
    // The same holds for problem.
    const char* printed;  // a part of what was printed on standard output, or nullptr
    const char* problem;  // a part of what was printed on standard error, or nullptr
};

// googletest finds this overload by argument-dependent lookup and uses it to print the parameter.
// Without it, a listing or failure would show the struct's raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds GetParam, which has a value only in TEST_P tests. SetUp and the helpers
// therefore must not call it, because the TEST_F tests below share this class.
class SplicerCommandLineTest : public SplicerTest,
                               public ::testing::WithParamInterface<CommandLineCase> {
  protected:
    void SetUp() override {
        SplicerTest::SetUp();
        copy_language_files();
        // The exact bytes matter: the tests compare the whole file with this string to see whether
        // a start has written to it.
        write_program_file(QStringLiteral("config.cfg"), "language=en\n");
        data_file(QStringLiteral("source.json"), kSource);
        data_file(QStringLiteral("target.json"), kTarget);
        // The current directory belongs to the whole process, so it is kept here before the change
        // and put back in TearDown. Otherwise later tests would run from this test's folder.
        previous_directory_ = QDir::currentPath();
        QDir::setCurrent(path_qs(work));
    }
    void TearDown() override { QDir::setCurrent(previous_directory_); }

    // Only a whole argument that equals a placeholder is replaced; options, language codes and
    // relative names such as "source.json" pass through unchanged. The checks also call this to
    // get the path the window must show, in the platform's own separators.
    QString expand(const std::string& argument) const {
        if (argument == "@source")
            return QDir::toNativeSeparators(work_file(QStringLiteral("source.json")));
        if (argument == "@target")
            return QDir::toNativeSeparators(work_file(QStringLiteral("target.json")));
        // SetUp writes no file of this name, so loading it has to fail.
        if (argument == "@missing")
            return QDir::toNativeSeparators(work_file(QStringLiteral("missing.json")));
        return QString::fromStdString(argument);
    }

    desktop::FakeConsole console;

  private:
    QString previous_directory_;
};

TEST_P(SplicerCommandLineTest, StartsAsTheArgumentsSay) {
    const CommandLineCase& c = GetParam();
    // As in argv, the first item is the program's name, and the row's arguments follow it.
    QStringList arguments = {QStringLiteral("showsplicer")};
    for (const std::string& argument : c.arguments) {
        arguments << expand(argument);
    }

    Started started = showsplicer::start(arguments, {places(), dialogs, clock, console});
    // window() in the base class returns window_, so the window must move there before the helpers
    // can look into it. Only this member is moved from; started.exit_status is still read below.
    window_ = std::move(started.window);
    // What main asks before any window system is needed gives the same answer.
    desktop::FakeConsole early;
    // An empty optional means that a window is needed. The "Version" row expects 0 here,
    // "UnknownOption" 2 and "Source" nothing. The separate console keeps this second answer apart,
    // so that both outputs can be compared.
    EXPECT_EQ(showsplicer::answer_command_line(arguments, places(), early),
              c.exit_status >= 0 ? std::optional<int>(c.exit_status) : std::nullopt);
    EXPECT_EQ(early.out, console.out);
    EXPECT_EQ(early.err, console.err);

    // The settings are read, never written, at start.
    EXPECT_EQ(config_text(), "language=en\n");
    EXPECT_FALSE(fs::exists(user_config));
    if (c.printed != nullptr) {
        // A part is enough, so the help rows needn't repeat the whole text. The expected strings
        // hold characters beyond ASCII, hence the conversion from UTF-8.
        EXPECT_TRUE(console.out.contains(QString::fromUtf8(c.printed)))
            << console.out.toStdString();
    } else {
        EXPECT_TRUE(console.out.isEmpty()) << console.out.toStdString();
    }
    if (c.problem != nullptr) {
        EXPECT_TRUE(console.err.contains(QString::fromUtf8(c.problem)))
            << console.err.toStdString();
    } else {
        EXPECT_TRUE(console.err.isEmpty()) << console.err.toStdString();
    }

    // A row with an exit status ends here, since everything below reads from an open window. Wrong
    // arguments are told on the console only, without a dialog box.
    if (c.exit_status >= 0) {
        EXPECT_EQ(window_, nullptr);
        EXPECT_EQ(started.exit_status, c.exit_status);
        EXPECT_TRUE(dialogs.calls.isEmpty());
        return;
    }
    ASSERT_NE(window_, nullptr);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->windowTitle(), shipped(c.language, "app_title"));
    EXPECT_EQ(find<QComboBox>("opt_lang")->currentText(), QString::fromLatin1(c.language));

    if (c.source_loaded) {
        // The full path is expected even in the "RelativePaths" row, where the argument was just
        // "source.json".
        EXPECT_EQ(entry("ent_source_path"), expand("@source"));
        // One row for the single cue in kSource; an empty list therefore means that no source was
        // loaded.
        EXPECT_EQ(cue_list()->row_count(), 1);
    } else {
        EXPECT_EQ(cue_list()->row_count(), 0);
    }
    if (c.target_loaded) {
        EXPECT_EQ(entry("ent_target_path"), expand("@target"));
        EXPECT_EQ(entry("ent_target_show_name"), QStringLiteral("Winterball"));
    } else {
        EXPECT_TRUE(entry("ent_target_show_name").isEmpty());
    }
    // Saving needs both shows: "Source" leaves the button disabled, "SourceAndTarget" enables it,
    // and one missing file disables it whichever side it is on.
    EXPECT_EQ(save_enabled(), c.source_loaded && c.target_loaded);
    const auto errors = dialogs.calls_of(QStringLiteral("error"));
    if (c.error == nullptr) {
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(errors.isEmpty()) << errors.front().text.toStdString();
    } else {
        const QString missing = expand("@missing");
        // Has to be an ASSERT, because front() below needs an element.
        ASSERT_EQ(errors.size(), 1);
        // A target that fails to load is reported under this same title; only the text tells the
        // two apart.
        EXPECT_EQ(errors.front().title, shipped(c.language, "msg_error_source_load_title"));
        // The expected reason comes from reading the missing file again and putting that failure
        // into the window's language, so no wording of the reader is fixed here.
        EXPECT_EQ(
            errors.front().text,
            shipped(c.language, c.error,
                    {{"error", shipped_failure(c.language,
                                               showdoc::read_json(path_of(missing)).failure())}}));
    }
}

// Each row runs as a test of its own, named by the lambda at the end. Both "--lang es" and
// "--lang=fr" are accepted, but "EN" is refused, so codes must match in case. In the last row -x
// stands before --lang, and its error is still told in Spanish: the language is settled from the
// whole line before a problem is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplicerCommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, -1, "en", false, false, nullptr, nullptr, nullptr},
        CommandLineCase{"Source", {"@source"}, -1, "en", true, false, nullptr, nullptr, nullptr},
        CommandLineCase{"SourceAndTarget",
                        {"@source", "@target"},
                        -1,
                        "en",
                        true,
                        true,
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"RelativePaths",
                        {"source.json", "target.json"},
                        -1,
                        "en",
                        true,
                        true,
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"MissingSource",
                        {"@missing", "@target"},
                        -1,
                        "en",
                        false,
                        true,
                        "msg_error_source_load",
                        nullptr,
                        nullptr},
        CommandLineCase{"MissingTarget",
                        {"@source", "@missing"},
                        -1,
                        "en",
                        true,
                        false,
                        "msg_error_target_load",
                        nullptr,
                        nullptr},
        CommandLineCase{"Language",
                        {"--lang", "es", "@source"},
                        -1,
                        "es",
                        true,
                        false,
                        nullptr,
                        nullptr,
                        nullptr},
        CommandLineCase{"Version",
                        {"--version"},
                        0,
                        "en",
                        false,
                        false,
                        nullptr,
                        "showsplicer 1.0.0\n",
                        nullptr},
        CommandLineCase{"Help",
                        {"--help"},
                        0,
                        "en",
                        false,
                        false,
                        nullptr,
                        "Usage: showsplicer [OPTIONS] [SOURCE [TARGET]]\n"
                        "Copies cues of a source show into a target show.\n",
                        nullptr},
        CommandLineCase{"HelpInTheLanguageAsked",
                        {"--lang=fr", "-h"},
                        0,
                        "fr",
                        false,
                        false,
                        nullptr,
                        "Utilisation\u00a0: showsplicer [OPTIONS] [SOURCE [CIBLE]]\n",
                        nullptr},
        CommandLineCase{"UnknownLanguage",
                        {"--lang", "EN"},
                        2,
                        "en",
                        false,
                        false,
                        nullptr,
                        nullptr,
                        "Unknown language “EN”: use one of de, en, fr, es.\n"
                        "“showsplicer --help” lists the options.\n"},
        CommandLineCase{"ThreePaths",
                        {"@source", "@target", "@target"},
                        2,
                        "en",
                        false,
                        false,
                        nullptr,
                        nullptr,
                        "Too many arguments, starting with"},
        CommandLineCase{"UnknownOption",
                        {"-x"},
                        2,
                        "en",
                        false,
                        false,
                        nullptr,
                        nullptr,
                        "Unknown option: -x\n"},
        CommandLineCase{"UnknownOptionInTheLanguageAsked",
                        {"-x", "--lang", "es", "@source"},
                        2,
                        "es",
                        false,
                        false,
                        nullptr,
                        nullptr,
                        "Opción desconocida: -x\n"
                        "«showsplicer --help» muestra las opciones.\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// QIcon::pixmap may return a smaller pixmap than asked for, so equal sizes show that the icon
// really serves each size.
TEST_F(SplicerCommandLineTest, WindowHasTheProgramsIcon) {
    window_ =
        showsplicer::start({QStringLiteral("showsplicer")}, {places(), dialogs, clock, console})
            .window;
    ASSERT_NE(window_, nullptr);
    const QIcon icon = window_->windowIcon();
    for (const int size : {16, 32, 48, 256}) {
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    }
    // This name belongs to the application, not to the window, so it is asked from
    // QGuiApplication.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("showsplicer"));
}

// --lang holds for the run only: a language picked in the window is saved as usual.
TEST_F(SplicerCommandLineTest, LanguageOfTheRunIsNotSavedButAPickIs) {
    // The settings say en and the run says fr, so a write of the run's language would show in the
    // file.
    window_ = showsplicer::start(
                  {QStringLiteral("showsplicer"), QStringLiteral("--lang"), QStringLiteral("fr")},
                  {places(), dialogs, clock, console})
                  .window;
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(config_text(), "language=en\n");
    choose_language(QStringLiteral("de"));
    // The program ends the line in the platform's way, while SetUp wrote a bare "\n"; the expected
    // text has to follow the program.
    EXPECT_EQ(config_text(), "language=de" + std::string(showdoc::platform_line_end()));
}

}  // namespace
}  // namespace showsplicer::gui_test

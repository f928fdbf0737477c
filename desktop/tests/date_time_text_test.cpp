// A backup run's date and time as a locale writes them, seconds included, and the locale a window
// writes them by; texts, lines and paths as the controls take them.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/dialogs.h"
#include "desktop/window_kit.h"
#include "showdoc/files.h"

namespace desktop {
namespace {

struct DateTimeCase {
    QLocale::Language language;
    QLocale::Territory territory;
    const char* text;
};

TEST(DateTimeText, IsTheLocalesShortFormWithTheSeconds) {
    const showdoc::LocalTime afternoon{2026, 3, 14, 15, 9, 26};
    const DateTimeCase cases[] = {
        {QLocale::German, QLocale::Germany, "14.03.26 15:09:26"},
        {QLocale::English, QLocale::UnitedStates, "3/14/26 3:09:26 PM"},
        {QLocale::English, QLocale::UnitedKingdom, "14/03/2026 15:09:26"},
        {QLocale::French, QLocale::France, "14/03/2026 15:09:26"},
        {QLocale::Spanish, QLocale::Spain, "14/3/26 15:09:26"},
    };
    for (const DateTimeCase& c : cases) {
        const QLocale locale(c.language, c.territory);
        // Newer locale data put a narrow no-break space before "PM".
        const QString text =
            date_time_text(afternoon, locale).replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text.toStdString(), c.text) << locale.name().toStdString();
    }
}

// A window writes dates in its own language; the system's territory holds where the system speaks
// that language.
struct WindowLocaleCase {
    const char* code;
    QLocale system;
    const char* locale;  // the locale's name
    const char* text;    // 14 March 2026, 15:09:26
};

TEST(WindowLocale, IsTheWindowsLanguageInTheSystemsTerritoryWhereItSpeaksIt) {
    const showdoc::LocalTime afternoon{2026, 3, 14, 15, 9, 26};
    const WindowLocaleCase cases[] = {
        {"fr", QLocale(QLocale::English, QLocale::UnitedStates), "fr_FR", "14/03/2026 15:09:26"},
        {"de", QLocale(QLocale::English, QLocale::UnitedKingdom), "de_DE", "14.03.26 15:09:26"},
        {"en", QLocale(QLocale::English, QLocale::UnitedKingdom), "en_GB", "14/03/2026 15:09:26"},
        {"en", QLocale(QLocale::German, QLocale::Germany), "en_US", "3/14/26 3:09:26 PM"},
        {"de", QLocale(QLocale::German, QLocale::Austria), "de_AT", "14.03.26 15:09:26"},
        {"es", QLocale::c(), "es_ES", "14/3/26 15:09:26"},
    };
    for (const WindowLocaleCase& c : cases) {
        const QLocale locale = window_locale(c.code, c.system);
        EXPECT_EQ(locale.name().toStdString(), c.locale)
            << c.code << " on " << c.system.name().toStdString();
        const QString text =
            date_time_text(afternoon, locale).replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text.toStdString(), c.text) << c.code;
    }
}

TEST(TextsForControls, LinesAndLookupsKeepEveryCharacter) {
    EXPECT_EQ(qs_list({"Überraschung", "", "a\tb – c"}),
              (QStringList{QStringLiteral("Überraschung"), QString(), QStringLiteral("a\tb – c")}));
    EXPECT_TRUE(qs_list({}).isEmpty());

    WindowText lookup;
    {
        // The lookup keeps its own copy of the source.
        const showdoc::TextSource source = [](std::string_view key, const showdoc::Args& values) {
            return std::string(key) + " → " + std::to_string(values.size());
        };
        lookup = qs_texts(source);
    }
    EXPECT_EQ(lookup("größe", {{"n", 3}}), QStringLiteral("größe → 1"));
    EXPECT_EQ(lookup("help_link_url", {}), QStringLiteral("help_link_url → 0"));
}

// Texts, lines and paths between the Qt-free code and the controls.
TEST(TextsForControls, LinesTablesPathsAndFilters) {
    EXPECT_EQ(qs_list({"a", "Bühne", ""}),
              (QStringList{QStringLiteral("a"), QString::fromUtf8("Bühne"), QString()}));
    EXPECT_TRUE(qs_list({}).isEmpty());
    const auto texts = qs_texts([](std::string_view key, const showdoc::Args& values) {
        return std::string(key) + "/" + std::to_string(values.size()) + "/ü";
    });
    EXPECT_EQ(texts("title", {{"n", 1}}), QString::fromUtf8("title/1/ü"));
    const std::vector<std::filesystem::path> paths =
        paths_of({QString::fromUtf8("/shows/Bühne.json"), QString()});
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], showdoc::path_from_utf8("/shows/Bühne.json"));
    EXPECT_TRUE(paths[1].empty());
    const QList<FileFilter> filters = file_filters({{"JSON", "*.json"}, {"Alle", "*.*"}});
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].name, QStringLiteral("JSON"));
    EXPECT_EQ(filters[1].pattern, QStringLiteral("*.*"));
}

}  // namespace
}  // namespace desktop

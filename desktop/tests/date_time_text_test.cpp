// A backup run's date and time as a locale writes them, seconds included, and the locale a window
// writes them by.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include "desktop/window_kit.h"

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

}  // namespace
}  // namespace desktop

// A backup run's date and time as the user's locale writes them, seconds included.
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

}  // namespace
}  // namespace desktop

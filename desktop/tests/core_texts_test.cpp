// Texts of the Qt-free code in the controls: lines as a list, a table's lookup, and a check list's
// rows shown in another language.
#include "desktop/core_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "desktop/check_list.h"

namespace desktop {
namespace {

TEST(CoreTexts, LinesAndLookupsKeepEveryCharacter) {
    EXPECT_EQ(qs_list({"Überraschung", "", "a\tb – c"}),
              (QStringList{QStringLiteral("Überraschung"), QString(), QStringLiteral("a\tb – c")}));
    EXPECT_TRUE(qs_list({}).isEmpty());

    WindowText lookup;
    {
        // The lookup keeps its own copy of the source.
        const showdoc::TextSource source = [](std::string_view key, const showdoc::Args& values) {
            return std::string(key) + " → " + std::to_string(values.size());
        };
        lookup = window_text(source);
    }
    EXPECT_EQ(lookup("größe", {{"n", 3}}), QStringLiteral("größe → 1"));
    EXPECT_EQ(lookup("help_link_url", {}), QStringLiteral("help_link_url → 0"));
}

class RelabelRowsTest : public ::testing::Test {
  protected:
    RelabelRowsTest() { list.resize(300, 120); }

    static QStringList rows(const QString& word, int n) {
        QStringList texts;
        for (int i = 0; i < n; ++i) {
            texts << QStringLiteral("[%1] %2").arg(i).arg(word);
        }
        return texts;
    }

    CheckList list;
};

// The same rows in another language: each keeps its tick, the current row and the scrolling stay.
TEST_F(RelabelRowsTest, TheSameRowsKeepTheirTicksCurrentRowAndScrolling) {
    list.set_rows(rows(QStringLiteral("Dauer"), 40));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.set_ticked(3, true);
    list.set_ticked(31, true);
    list.setCurrentIndex(list.model()->index(31, 0));
    list.scroll_bar()->setValue(list.scroll_bar()->maximum() / 2);
    const int scrolled = list.scroll_bar()->value();
    ASSERT_GT(scrolled, 0);

    relabel_rows(list, rows(QStringLiteral("Duration"), 40));
    QApplication::processEvents();
    ASSERT_EQ(list.row_count(), 40);
    EXPECT_EQ(list.row_text(0), QStringLiteral("[0] Duration"));
    EXPECT_EQ(list.row_text(39), QStringLiteral("[39] Duration"));
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{3, 31}));
    EXPECT_EQ(list.currentIndex().row(), 31);
    EXPECT_EQ(list.scroll_bar()->value(), scrolled);
}

// Other rows replace the old ones, unticked; a notice goes.
TEST_F(RelabelRowsTest, OtherRowsReplaceTheOldOnesUnticked) {
    list.set_rows(rows(QStringLiteral("a"), 5));
    list.set_all(true);
    relabel_rows(list, rows(QStringLiteral("b"), 2));
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.row_text(1), QStringLiteral("[1] b"));
    EXPECT_TRUE(list.ticked_rows().empty());

    list.set_notice(QStringLiteral("no cues"));
    relabel_rows(list, rows(QStringLiteral("c"), 3));
    EXPECT_FALSE(list.has_notice());
    EXPECT_EQ(list.row_count(), 3);
}

}  // namespace
}  // namespace desktop

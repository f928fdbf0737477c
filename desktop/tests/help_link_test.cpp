// The help link: opened by a left click, by Enter or Space once reached with Tab, and by an
// assistive tool's press; the help page a relative address names inside the program's folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>

#include "desktop/dialogs.h"
#include "desktop/help_link.h"
#include "desktop/window_kit.h"
#include "fake_dialogs.h"
#include "testsupport/file_bytes.h"

namespace desktop {
namespace {

class HelpLinkTest : public ::testing::Test {
  protected:
    HelpLinkTest() {
        auto* column = new QVBoxLayout(&window);
        entry = new QLineEdit(&window);
        link = new HelpLink(&window);
        link->setText(QStringLiteral("<b>Help</b> & guide"));
        link->on_activated([this] { ++opened; });
        column->addWidget(entry);
        column->addWidget(link);
    }

    // Shows the window with the focus in the entry before the link.
    void show() {
        window.show();
        // A widget has the focus only while its window is active, so without this the hasFocus()
        // check below would fail.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        entry->setFocus();
        ASSERT_TRUE(entry->hasFocus());
    }

    QWidget window;
    QLineEdit* entry = nullptr;
    HelpLink* link = nullptr;
    int opened = 0;  // how often the link was opened
};

TEST_F(HelpLinkTest, LooksLikeAPlainTextLink) {
    EXPECT_EQ(link->textFormat(), Qt::PlainText);
    EXPECT_EQ(link->text(), QStringLiteral("<b>Help</b> & guide"));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // Both windows' links in the one link colour.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(QStringLiteral("#0000EE")));
}

TEST_F(HelpLinkTest, OpensOnALeftClickOnly) {
    show();
    QTest::mouseClick(link, Qt::RightButton);
    QTest::mouseClick(link, Qt::MiddleButton);
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Pressed on the link but released away from it: not opened, as with a button.
    QTest::mousePress(link, Qt::LeftButton);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_EQ(opened, 1);
}

TEST_F(HelpLinkTest, TabReachesItAndEnterOrSpaceOpensIt) {
    show();
    QTest::keyClick(entry, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus()) << "Tab didn't reach the link";
    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(opened, ++expected) << key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    EXPECT_EQ(opened, expected);
}

TEST_F(HelpLinkTest, AnAssistiveToolSeesALinkItCanPress) {
    show();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Link);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("<b>Help</b> & guide"));
    EXPECT_TRUE(access->state().focusable);
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 1);
}

// ----------------------------------------------------------------------------------------------
// The help page inside the program's folder

// A program folder "program" with a guide, and beside it a folder "outside" with a page that no
// address may reach. Links inside the program folder lead to the guide and out of the folder.
class HelpPageTest : public ::testing::Test {
  protected:
    HelpPageTest() {
        root.setAutoRemove(true);
        QDir dir(root.path());
        dir.mkpath(QStringLiteral("program/guide/folder.html"));
        dir.mkpath(QStringLiteral("program/guide with space"));
        dir.mkpath(QStringLiteral("outside"));
        for (const char* name : {"program/guide/en.html", "program/guide/notes.txt",
                                 "program/guide with space/fr.html", "outside/x.html"}) {
            orvtest::write_bytes(path_of(dir.filePath(QString::fromLatin1(name))),
                                 "<!DOCTYPE html>\n");
        }
        program = QFileInfo(dir.filePath(QStringLiteral("program"))).canonicalFilePath();
#ifdef _WIN32
        // There QFile::link makes shell shortcuts (.lnk files), which no path resolves, not the
        // symbolic links these cases are about.
        links = false;
#else
        links = QFile::link(dir.filePath(QStringLiteral("outside/x.html")),
                            dir.filePath(QStringLiteral("program/guide/out.html"))) &&
                QFile::link(dir.filePath(QStringLiteral("outside")),
                            dir.filePath(QStringLiteral("program/more"))) &&
                QFile::link(dir.filePath(QStringLiteral("program/guide/en.html")),
                            dir.filePath(QStringLiteral("program/guide/latest.html"))) &&
                QFile::link(dir.filePath(QStringLiteral("program")),
                            dir.filePath(QStringLiteral("program-link")));
#endif
    }

    // Gives the address in the encoded form that help_page_url is expected to return: a blank in
    // "guide with space" becomes %20.
    QString url_of(const QString& relative) const {
        return QUrl::fromLocalFile(program + QLatin1Char('/') + relative)
            .toString(QUrl::FullyEncoded);
    }

    QTemporaryDir root;
    QString program;     // the program folder, links resolved
    bool links = false;  // the links could be made (not everywhere on Windows)
};

// The page is kept apart from the address because they can differ: "guide/latest.html" is a link,
// and the page opened is "guide/en.html".
struct PageCase {
    const char* address;
    const char* page;  // the page opened, relative to the program folder, or nullptr for none
    bool needs_links = false;

    // Writes "nothing" for a row without a page, as a null pointer must not be streamed as text.
    friend void PrintTo(const PageCase& c, std::ostream* os) {
        *os << '"' << c.address << "\" -> " << (c.page != nullptr ? c.page : "nothing");
    }
};

// Adds the parameter to a fixture that is already a GoogleTest test. TestWithParam would bring in
// a second Test base class.
class HelpPageCaseTest : public HelpPageTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HelpPageCaseTest, OnlyAnExistingPageInsideTheProgramFolderIsOpened) {
    const PageCase& c = GetParam();
    // Skipped and not passed, so the report shows that the row wasn't checked on this system.
    if (c.needs_links && !links) {
        GTEST_SKIP() << "symbolic links can't be made here";
    }
    const QString got = help_page_url(program, QString::fromUtf8(c.address));
    // An empty string is the answer for "no page".
    if (c.page == nullptr) {
        EXPECT_EQ(got, QString());
    } else {
        EXPECT_EQ(got, url_of(QString::fromUtf8(c.page)));
        EXPECT_TRUE(got.startsWith(QLatin1String("file:///"))) << got.toStdString();
    }
}

// The place an address ends at decides, not its look: "./guide/../guide/en.html" has a ".." but
// stays inside, while "guide/../../outside/x.html" climbs out to a page that exists. "more/x.html"
// has no ".." at all, and only following the link shows that it leaves the folder.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HelpPageCaseTest,
    ::testing::Values(
        // Pages inside the folder.
        PageCase{"guide/en.html", "guide/en.html"}, PageCase{"  guide/en.html \n", "guide/en.html"},
        PageCase{"./guide/../guide/en.html", "guide/en.html"},
        PageCase{"guide with space/fr.html", "guide with space/fr.html"},
        PageCase{"guide/latest.html", "guide/en.html", true},  // a link inside the folder
        // Out of the folder, also through a link.
        PageCase{"../x.html", nullptr}, PageCase{"../outside/x.html", nullptr},
        PageCase{"guide/../../outside/x.html", nullptr}, PageCase{"guide/out.html", nullptr, true},
        PageCase{"more/x.html", nullptr, true},
        // Absolute paths, schemes, drives, queries and anchors.
        PageCase{"/guide/en.html", nullptr}, PageCase{"\\guide\\en.html", nullptr},
        PageCase{"file:guide/en.html", nullptr}, PageCase{"file:///guide/en.html", nullptr},
        PageCase{"C:guide/en.html", nullptr}, PageCase{"guide/en.html#backups", nullptr},
        PageCase{"guide/en.html?lang=en", nullptr},
        // Not an existing .html file.
        PageCase{"guide/de.html", nullptr}, PageCase{"guide/notes.txt", nullptr},
        PageCase{"guide/folder.html", nullptr}, PageCase{"guide", nullptr},
        PageCase{"guide/en.htm", nullptr}, PageCase{"", nullptr}, PageCase{"   ", nullptr},
        PageCase{"help_link_url", nullptr}));

TEST_F(HelpPageTest, AnAbsolutePathToTheGuideIsRefused) {
    // The page itself would be allowed; it is refused because the address is absolute.
    EXPECT_EQ(help_page_url(program, program + QStringLiteral("/guide/en.html")), QString());
}

TEST_F(HelpPageTest, TheProgramFolderMayBeReachedThroughALink) {
    if (!links) {
        GTEST_SKIP() << "symbolic links can't be made here";
    }
    // The folder is given by its link, yet the result has the resolved path. Were only the page
    // resolved and not the folder, the page would seem to lie outside.
    EXPECT_EQ(help_page_url(QDir(root.path()).filePath(QStringLiteral("program-link")),
                            QStringLiteral("guide/en.html")),
              url_of(QStringLiteral("guide/en.html")));
}

TEST_F(HelpPageTest, AMissingProgramFolderOpensNothing) {
    // To QDir an empty path means the current directory, so an empty program folder has to be
    // refused before pages are looked up in it.
    EXPECT_EQ(help_page_url(QString(), QStringLiteral("guide/en.html")), QString());
    EXPECT_EQ(help_page_url(QDir(root.path()).filePath(QStringLiteral("gone")),
                            QStringLiteral("guide/en.html")),
              QString());
}

TEST_F(HelpPageTest, OpenHelpAddressHandsThePageOrAWebAddressToTheBrowser) {
    FakeDialogs dialogs;
    using Outcome = HelpOpening::Outcome;
    EXPECT_EQ(open_help_address(dialogs, QStringLiteral("guide/en.html"), program).outcome,
              Outcome::Opened);
    EXPECT_EQ(
        open_help_address(dialogs, QStringLiteral("https://example.org/help"), program).outcome,
        Outcome::Opened);
    EXPECT_EQ(open_help_address(dialogs, QStringLiteral("../outside/x.html"), program).outcome,
              Outcome::NotFound);
    EXPECT_EQ(open_help_address(dialogs, QStringLiteral("guide/notes.txt"), program).outcome,
              Outcome::NotFound);
    const auto opened = dialogs.calls_of(QStringLiteral("open_url"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].title, url_of(QStringLiteral("guide/en.html")));
    EXPECT_EQ(opened[1].title, QStringLiteral("https://example.org/help"));
}

// A click never fails in silence: without a browser, or without the guide, a warning box says so
// and where the guide is, in the window's texts.
struct HelpBoxCase {
    const char* what;
    const char* address;
    bool browser;       // whether a browser opens what it is handed
    const char* key;    // the text of the box, nullptr for none
    const char* where;  // relative to the program's folder, or (web) the address; or nullptr
    bool web;

    friend void PrintTo(const HelpBoxCase& c, std::ostream* os) { *os << c.what; }
};

class OpenHelpTest : public HelpPageTest, public ::testing::WithParamInterface<HelpBoxCase> {};

TEST_P(OpenHelpTest, SaysWhereTheGuideIsWhenItCantBeShown) {
    const HelpBoxCase& c = GetParam();
    FakeDialogs dialogs;
    dialogs.open_url_result = c.browser;
    QWidget window;
    const auto text = [&](std::string_view key, const showdoc::Args& args) {
        if (key == "help_link_url") {
            return QString::fromUtf8(c.address);
        }
        QString filled = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        for (const showdoc::Arg& arg : args) {
            filled += QStringLiteral(" %1=%2").arg(QString::fromStdString(arg.name),
                                                   QString::fromStdString(arg.text));
        }
        return filled;
    };
    open_help(dialogs, &window, program, text);
    const auto boxes = dialogs.calls_of(QStringLiteral("warning"));
    if (c.key == nullptr) {
        EXPECT_TRUE(boxes.isEmpty());
        return;
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("help_link_label"));
    // A page's folder as the system writes it, then its name as the box shows it (an escaped
    // control character's backslash is no separator).
    const QString given = QString::fromUtf8(c.where);
    const qsizetype slash = given.lastIndexOf(QLatin1Char('/'));
    const QString where = c.web ? given
                                : QDir::toNativeSeparators(QDir::cleanPath(
                                      program + QLatin1Char('/') + given.left(slash))) +
                                      QDir::separator() + given.mid(slash + 1);
    EXPECT_EQ(boxes[0].text.toStdString(),
              (QString::fromLatin1(c.key) + QStringLiteral(" path=") + where).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenHelpTest,
    ::testing::Values(HelpBoxCase{"the guide in a browser", "guide/en.html", true, nullptr, nullptr,
                                  false},
                      HelpBoxCase{"no browser: the guide's path", "guide/en.html", false,
                                  "help_no_browser", "guide/en.html", false},
                      HelpBoxCase{"no browser: the web address", " https://example.org/help ",
                                  false, "help_no_browser", "https://example.org/help", true},
                      HelpBoxCase{"no guide: where it was looked for", "guide/es.html", true,
                                  "help_not_found", "guide/es.html", false},
                      HelpBoxCase{"out of the folder: where it leads", "guide/../../outside/x.html",
                                  true, "help_not_found", "../outside/x.html", false},
                      HelpBoxCase{"another scheme: as it was given", "file:///bin/sh", true,
                                  "help_not_found", "file:///bin/sh", true},
                      // No page is looked for at an address with an anchor or a query: the box
                      // names it as it was given, not as a path in the program's folder.
                      HelpBoxCase{"an anchor: as it was given", "guide/en.html#backups", true,
                                  "help_not_found", "guide/en.html#backups", true},
                      HelpBoxCase{"a query: as it was given", "guide/es.html?lang=es", true,
                                  "help_not_found", "guide/es.html?lang=es", true},
                      HelpBoxCase{"a control character is shown escaped", "guide/\x1b[2Jes.html",
                                  true, "help_not_found", "guide/\\x1b[2Jes.html", false}),
    [](const ::testing::TestParamInfo<HelpBoxCase>& param) {
        return "case" + std::to_string(param.index);
    });

}  // namespace
}  // namespace desktop

// The base of both programs' window tests: a temporary program folder, a user's settings folder
// and a work folder for show files, scripted dialogs and a fixed clock, and what a user does
// with the controls (clicks, ticks, typing, picking from a drop-down list). Each program's
// fixture builds its window and names it through window(). Nothing here waits on the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <ostream>

#include "desktop/check_list.h"
#include "fake_dialogs.h"
#include "showdoc/clock.h"
#include "showdoc/settings.h"
#include "testsupport/temp_dir.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace desktop::testing {

class WindowTest : public ::testing::Test {
  protected:
    // now: the time of the window's clock, in its log lines and backup names.
    explicit WindowTest(const showdoc::LocalTime& now);

    // The window under test; nullptr while none is built.
    virtual QWidget* window() const = 0;

    // The program's folder and the user's settings folder (which holds no settings file unless a
    // test puts one there).
    showdoc::SettingsPlaces places() const { return {program_dir, user_config}; }

    // The window's control of that object name; the test fails when there is none.
    template <class T>
    T* find(const char* name) const {
        T* control =
            window() != nullptr ? window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (control == nullptr)
            ADD_FAILURE() << "no control named " << name;
        return control;
    }

    // Clicks the middle of the control.
    void click(QWidget* control);
    // Clicks a check box or radio button on its mark.
    void click_mark(QAbstractButton* button);
    // Picks the entry with the text in a drop-down list as a user does with the keyboard: opens
    // the list, moves to the entry and presses Enter.
    void pick(QComboBox* list, const QString& text);
    // Replaces an entry's text by typing: select all, delete, type each character.
    void type_into(QLineEdit* entry, const QString& text);
    // Makes the window the active one, which takes the keyboard.
    void activate();
    // Handles the events already posted, such as the layout's requests after a show or a resize;
    // it waits for nothing.
    static void settle();

    // A check list's rows as shown, and the rows shown ticked, ascending.
    static QStringList rows_of(const CheckList& list);
    static QList<int> ticked_of(const CheckList& list);
    // Returns once the list has laid out its rows (it does so when the events posted with new
    // rows are handled), so that they can be scrolled to and clicked.
    static void wait_for_rows(const CheckList& list);
    // Clicks the row's tick box where a user clicks; the test fails when its tick didn't change.
    void tick(CheckList& list, int row);
    // What both windows' lists do with the keyboard, checked on a list of the active window with
    // no row ticked and more rows than it shows: Tab from the control before it, with the rows
    // scrolled halfway, makes the top row in view current without scrolling; Space ticks it;
    // scrolled out of view, the first Space brings it back and only the second unticks it.
    void expect_keyboard_on_rows_in_view(CheckList& list);

    orvtest::TempDir tmp;
    std::filesystem::path program_dir;  // the program's folder
    std::filesystem::path user_config;  // the user's settings folder, not made at first
    std::filesystem::path work;         // show files and folders of the test
    FakeDialogs dialogs;
    showdoc::FixedClock clock;
};

}  // namespace desktop::testing

// What a drag carries, and controls that take dropped files.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "desktop/file_drop.h"
#include "desktop/window_kit.h"
#include "drop_actions.h"
#include "testsupport/file_bytes.h"

namespace desktop {
namespace {

// Checks what dropped_path accepts from a drag, and how widgets set up with take_drops,
// refuse_dropped_files or take_file_or_folder_drops react to real drop events. This fixture makes
// files and folders in a temporary directory and wraps text or addresses as drag data. DropRowTest
// and WindowDropTest build on it: they run its SetUp first, then show a window whose callbacks
// append to dropped_. Their tests drop data with drop_on, whose result says whether the drop was
// taken, and then read dropped_ and the entries' texts.
class FileDropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("show.json"));
        other_ = dir_.filePath(QStringLiteral("other.json"));
        folder_ = dir_.filePath(QStringLiteral("shows"));
        // The files are empty, since a drop is judged by whether the item exists and is a file or
        // a folder, not by its content.
        for (const QString& path : {file_, other_})
            orvtest::write_bytes(path_of(path), "");
        ASSERT_TRUE(QDir().mkpath(folder_));
        stage_file_ = dir_.filePath(QStringLiteral("Bühne 2026/show.json"));
        // The folder has to be there before the file in it can be written. Its name has an umlaut
        // and a space, which a file address carries percent-encoded, so the path must be decoded
        // properly to match.
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Bühne 2026"))));
        orvtest::write_bytes(path_of(stage_file_), "");
    }

    // Carries text and no address list, as when a selection is dragged out of an editor.
    static std::unique_ptr<QMimeData> text(const QString& s) {
        auto data = std::make_unique<QMimeData>();
        data->setText(s);
        return data;
    }
    // Takes any address, so the tests can also offer web and server addresses or an empty list.
    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }

    // Removes the directory with everything in it when the fixture is destroyed, so each test
    // starts with fresh files.
    QTemporaryDir dir_;
    QString file_;
    QString other_;
    QString folder_;
    QString stage_file_;
};

TEST_F(FileDropTest, OnlyOneExistingLocalItemOfTheKindIsTaken) {
    struct Case {
        const char* what;
        // Owned by the case, which makes Case move-only. The loop below therefore goes over the
        // cases by reference.
        std::unique_ptr<QMimeData> data;
        DropKind kind;
        QString taken;  // empty: refused
    };
    // The number of items counts, not the number that match: a file and a folder are refused for
    // DropKind::Folder although exactly one of them is a folder. The same path is taken as a file
    // address but refused as text.
    Case cases[] = {
        // Taken in the system's spelling (backslashes on Windows), as a file chooser gives it.
        {"one file", local_items({file_}), DropKind::File, QDir::toNativeSeparators(file_)},
        {"one folder", local_items({folder_}), DropKind::Folder, QDir::toNativeSeparators(folder_)},
        {"a file in a folder named outside ASCII", local_items({stage_file_}), DropKind::File,
         QDir::toNativeSeparators(stage_file_)},
        {"a folder where a file is wanted", local_items({folder_}), DropKind::File, {}},
        {"a file where a folder is wanted", local_items({file_}), DropKind::Folder, {}},
        {"two files", local_items({file_, other_}), DropKind::File, {}},
        {"a file and a folder", local_items({file_, folder_}), DropKind::Folder, {}},
        {"a file that doesn't exist",
         local_items({dir_.filePath("gone.json")}),
         DropKind::File,
         {}},
        {"a web address", urls({QUrl("https://example.org/show.json")}), DropKind::File, {}},
        {"a file on a server", urls({QUrl("smb://server/share/show.json")}), DropKind::File, {}},
        {"no items", urls({}), DropKind::File, {}},
        {"a path as text", text(file_), DropKind::File, {}},
        {"a file address as text", text(QUrl::fromLocalFile(file_).toString()), DropKind::File, {}},
        {"nothing at all", std::make_unique<QMimeData>(), DropKind::Folder, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dropped_path(c.data.get(), c.kind), c.taken) << c.what;
    }
    // A drag without data is answered with an empty path, like any refused one.
    EXPECT_EQ(dropped_path(nullptr, DropKind::File), QString());
}

// A row of label, entry and button that takes files, beside an entry that refuses them.
class DropRowTest : public FileDropTest {
  protected:
    void SetUp() override {
        FileDropTest::SetUp();
        // The window owns the layout and, as their parent, the widgets made below. The fixture's
        // pointers only refer to them and must not be deleted.
        auto* layout = new QVBoxLayout(&window_);
        label_ = new QLabel(QStringLiteral("Show:"), &window_);
        entry_ = new QLineEdit(&window_);
        button_ = new QPushButton(QStringLiteral("..."), &window_);
        other_entry_ = new QLineEdit(&window_);
        plain_label_ = new QLabel(QStringLiteral("elsewhere"), &window_);
        // The casts give the list one element type; a braced list of different pointer types can't
        // be deduced.
        for (QWidget* w : {static_cast<QWidget*>(label_), static_cast<QWidget*>(entry_),
                           static_cast<QWidget*>(button_), static_cast<QWidget*>(other_entry_),
                           static_cast<QWidget*>(plain_label_)}) {
            layout->addWidget(w);
        }
        take_drops({label_, entry_, button_}, DropKind::File,
                   [this](const QString& path) { dropped_ << path; });
        // A QLineEdit accepts dropped text by itself, and Qt offers a list of files as text too.
        // Without this call a dropped file would leave its address in the entry.
        refuse_dropped_files(other_entry_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QWidget window_;
    QLabel* label_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QPushButton* button_ = nullptr;
    QLineEdit* other_entry_ = nullptr;
    QLabel* plain_label_ = nullptr;
    QStringList dropped_;
};

TEST_F(DropRowTest, AFileDroppedOnAnyPartOfTheRowIsHandedOnOnce) {
    for (QWidget* part : {static_cast<QWidget*>(label_), static_cast<QWidget*>(entry_),
                          static_cast<QWidget*>(button_)}) {
        // The list is shared by all three parts, so it is emptied first; otherwise the second part
        // would see two paths.
        dropped_.clear();
        EXPECT_TRUE(drop_on(*part, *local_items({file_}))) << part->metaObject()->className();
        // Exactly one path: a drop handled both by the part and by something around it would be
        // listed twice.
        EXPECT_EQ(dropped_, QStringList{QDir::toNativeSeparators(file_)});
    }
    // The row hands the path on; its entry shows only what the window puts there.
    EXPECT_EQ(entry_->text(), QString());
}

TEST_F(DropRowTest, AnythingElseIsRefusedEverywhere) {
    // Text that is already there shows that a refused drop neither replaces nor adds to it.
    entry_->setText(QStringLiteral("typed"));
    // Functions that make the data, not the data itself, so each drop gets a fresh object: four
    // kinds on three parts make twelve drops.
    const std::function<std::unique_ptr<QMimeData>()> refused[] = {
        [&] {
            return local_items({file_, other_});
        },
        [&] { return local_items({folder_}); },
        [&] { return urls({QUrl("https://example.org/show.json")}); },
        [&] { return text(file_); },
    };
    for (const auto& make : refused) {
        for (QWidget* part : {static_cast<QWidget*>(label_), static_cast<QWidget*>(entry_),
                              static_cast<QWidget*>(button_)}) {
            EXPECT_FALSE(drop_on(*part, *make())) << part->metaObject()->className();
        }
    }
    // A file dropped off the row isn't taken either.
    EXPECT_FALSE(drop_on(*plain_label_, *local_items({file_})));
    EXPECT_FALSE(drop_on(*other_entry_, *local_items({file_})));
    EXPECT_TRUE(dropped_.isEmpty());
    EXPECT_EQ(entry_->text(), QStringLiteral("typed"));
    EXPECT_EQ(other_entry_->text(), QString());
}

TEST_F(DropRowTest, AnEntryThatRefusesFilesStillTakesText) {
    // Only files are refused here, so ordinary text still reaches the entry's own drop handling.
    EXPECT_TRUE(drop_on(*other_entry_, *text(QStringLiteral("Finale"))));
    EXPECT_EQ(other_entry_->text(), QStringLiteral("Finale"));
}

// A whole window that takes a file or a folder, with a read-only entry and an editable one inside.
class WindowDropTest : public FileDropTest {
  protected:
    void SetUp() override {
        FileDropTest::SetUp();
        auto* layout = new QVBoxLayout(&window_);
        label_ = new QLabel(QStringLiteral("Target shows"), &window_);
        read_only_ = new QLineEdit(&window_);
        // A read-only QLineEdit takes no drops of its own, so a file dropped on it is left for the
        // window.
        read_only_->setReadOnly(true);
        editable_ = new QLineEdit(&window_);
        layout->addWidget(label_);
        layout->addWidget(read_only_);
        layout->addWidget(editable_);
        take_file_or_folder_drops(&window_, [this](const QString& path, DropKind kind) {
            // Puts the kind in front of the path, so one list shows kind, path and order. The
            // parentheses are needed: without them the path would be joined to the folder text
            // alone.
            dropped_ << (kind == DropKind::File ? QStringLiteral("file ")
                                                : QStringLiteral("folder ")) +
                            path;
        });
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QWidget window_;
    QLabel* label_ = nullptr;
    QLineEdit* read_only_ = nullptr;
    QLineEdit* editable_ = nullptr;
    QStringList dropped_;
};

TEST_F(WindowDropTest, TakesOneFileOrOneFolderWithItsKind) {
    // The editable entry is left out because it handles drops itself.
    for (QWidget* part : {static_cast<QWidget*>(label_), static_cast<QWidget*>(read_only_)}) {
        dropped_.clear();
        EXPECT_TRUE(drop_on(*part, *local_items({file_})));
        EXPECT_TRUE(drop_on(*part, *local_items({folder_})));
        // The list isn't emptied between the two drops, so it must hold both, in the order they
        // were made.
        EXPECT_EQ(dropped_, QStringList({"file " + QDir::toNativeSeparators(file_),
                                         "folder " + QDir::toNativeSeparators(folder_)}));
    }
    EXPECT_EQ(read_only_->text(), QString());
}

TEST_F(WindowDropTest, RefusesEverythingElse) {
    // Each of these two would be taken alone; together they are refused, as the window takes one
    // item at a time.
    EXPECT_FALSE(drop_on(*label_, *local_items({file_, folder_})));
    EXPECT_FALSE(drop_on(*label_, *local_items({file_, other_})));
    EXPECT_FALSE(drop_on(*label_, *local_items({dir_.filePath("gone.json")})));
    EXPECT_FALSE(drop_on(*label_, *urls({QUrl("https://example.org/show.json")})));
    EXPECT_FALSE(drop_on(*label_, *text(file_)));
    EXPECT_TRUE(dropped_.isEmpty());
}

// An editable entry keeps taking what it takes: dropped text, and a file's address as text.
TEST_F(WindowDropTest, AnEditableEntryKeepsItsOwnDrops) {
    EXPECT_TRUE(drop_on(*editable_, *text(QStringLiteral("Finale"))));
    EXPECT_EQ(editable_->text(), QStringLiteral("Finale"));
    // The entry used the text itself, so the window's callback must not have run.
    EXPECT_TRUE(dropped_.isEmpty());
}

}  // namespace
}  // namespace desktop

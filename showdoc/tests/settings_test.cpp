// Where the settings file is read and written: beside the program where its folder can be
// written, else in the user's settings folder, which a start reads first when it holds the file.
// The cases where a folder can't be written run as an unprivileged user, as the permission tests
// do.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "file_test_support.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"
#include "testsupport/file_bytes.h"
#ifndef _WIN32
#include <sys/stat.h>

#include "as_another_user.h"
#endif

namespace showdoc {
namespace {

namespace fs = std::filesystem;

std::string line(std::string_view code) {
    return "language=" + std::string(code) + std::string(platform_line_end());
}

TEST(SettingsPaths, BesideTheProgramAndInTheSharedFolderOfTheUser) {
    const fs::path program = path_from_utf8("/opt/Bühne/bin");
    const fs::path user = path_from_utf8("/home/jürgen/.config");
    EXPECT_EQ(settings_path(program), program / "config.cfg");
    EXPECT_EQ(user_settings_path(user), user / "Orvanto Show Tools" / "config.cfg");
}

using SettingsFile = testing::TempFolder;

// Which file a start reads.
struct ReadCase {
    const char* name;
    bool program_file;
    enum { None, File, Folder } user_entry;
    bool has_user_folder;
    const char* read;  // "program" or "user"
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRead : public testing::TempFolder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsRead, TheUsersFileWhenSomethingIsThereElseTheProgramsOne) {
    const ReadCase& c = GetParam();
    const SettingsPlaces places{dir_ / "program", c.has_user_folder ? dir_ / "config" : fs::path()};
    fs::create_directories(places.program_dir);
    if (c.program_file)
        orvtest::write_bytes(settings_path(places.program_dir), "language=fr\n");
    const fs::path user_file = user_settings_path(dir_ / "config");
    fs::create_directories(user_file.parent_path());
    if (c.user_entry == ReadCase::File)
        orvtest::write_bytes(user_file, "language=es\n");
    if (c.user_entry == ReadCase::Folder)
        fs::create_directory(user_file);

    const fs::path expected =
        std::string_view(c.read) == "user" ? user_file : settings_path(places.program_dir);
    EXPECT_EQ(settings_file_to_read(places), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(ReadCase{"neither", false, ReadCase::None, true, "program"},
                      ReadCase{"program_only", true, ReadCase::None, true, "program"},
                      ReadCase{"user_only", false, ReadCase::File, true, "user"},
                      ReadCase{"both_user_wins", true, ReadCase::File, true, "user"},
                      // Unreadable, so the start takes the default, not the program's file.
                      ReadCase{"user_name_is_a_folder", true, ReadCase::Folder, true, "user"},
                      ReadCase{"no_user_settings_folder", true, ReadCase::File, false, "program"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SettingsFile, SettingsWrittenBesideAWritableProgramRewriteTheWholeFile) {
    const SettingsPlaces places{dir_ / "program", dir_ / "config"};
    fs::create_directories(places.program_dir);
    orvtest::write_bytes(settings_path(places.program_dir), "# mine\nlanguage=de\ntheme=dark\n");
    EXPECT_EQ(write_language_setting(places, "fr"), SettingsSaved::BesideProgram);
    EXPECT_EQ(contents(settings_path(places.program_dir)), line("fr"));
    EXPECT_FALSE(fs::exists(dir_ / "config"));
    EXPECT_EQ(listing(places.program_dir), std::set<std::string>{"config.cfg"});
}

TEST_F(SettingsFile, SettingsGoToTheUsersFileWhenItExists) {
    const SettingsPlaces places{dir_ / "program", dir_ / "config"};
    fs::create_directories(places.program_dir);
    const fs::path user_file = user_settings_path(places.user_config_dir);
    fs::create_directories(user_file.parent_path());
    orvtest::write_bytes(user_file, "language=es\n");
    EXPECT_EQ(write_language_setting(places, "en"), SettingsSaved::ForUser);
    EXPECT_EQ(contents(user_file), line("en"));
    EXPECT_FALSE(fs::exists(settings_path(places.program_dir)));
}

TEST_F(SettingsFile, SettingsWriteFailsWhereNeitherPlaceExists) {
    // A file where the folders would be: nothing can be created in or under it, not even by an
    // administrator.
    orvtest::write_bytes(dir_ / "plain", "x");
    const SettingsPlaces places{dir_ / "plain" / "program", dir_ / "plain" / "config"};
    EXPECT_EQ(write_language_setting(places, "fr"), SettingsSaved::Nowhere);
    EXPECT_EQ(listing(), std::set<std::string>{"plain"});
}

#ifndef _WIN32

// The save as a user who may not write everywhere. The program folder and the user's settings
// folder belong to root; the case gives them modes that let uid 65534 create files or not.
enum class UserFolder {
    None,       // no user settings folder is known (empty path)
    Creatable,  // it exists and uid 65534 may create "Orvanto Show Tools" in it
    ReadOnly,   // it exists and uid 65534 may create nothing in it
};

struct SaveCase {
    const char* name;
    bool program_writable;
    const char* program_file_before;  // nullptr: none
    UserFolder user_folder;
    const char* user_file_before;  // nullptr: none; else in a folder as writable as user_folder
    SettingsSaved saved;
    const char* program_file_after;  // nullptr: none; the code of the line written otherwise
    const char* user_file_after;
    const char* read_after;  // the file the next start reads: "program" or "user"
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

// What is in a settings file: "<missing>", or the code of a line as written, or the bytes.
std::string settings_text(const fs::path& file) {
    return testing::TempFolder::contents(file);
}

std::string expected_text(const char* after) {
    if (after == nullptr)
        return "<missing>";
    std::string_view code(after);
    if (code.size() == 2)
        return line(code);
    return std::string(code);
}

class SettingsSave : public testing::TempFolder, public ::testing::WithParamInterface<SaveCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "switching to another user needs root";
        fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
        if (const std::optional<std::string> why = why_not_as_nobody(dir_.path()))
            GTEST_SKIP() << *why;
    }
};

TEST_P(SettingsSave, GoesWhereTheNextStartReadsIt) {
    const SaveCase& c = GetParam();
    const fs::path program = dir_ / "program";
    const fs::path config = dir_ / "config";
    fs::create_directory(program);
    if (c.program_file_before != nullptr) {
        orvtest::write_bytes(settings_path(program), c.program_file_before);
        fs::permissions(settings_path(program), static_cast<fs::perms>(0666));
    }
    fs::permissions(program, static_cast<fs::perms>(c.program_writable ? 0777 : 0755));
    const mode_t user_mode = c.user_folder == UserFolder::Creatable ? 0777 : 0755;
    const fs::path user_file = user_settings_path(config);
    if (c.user_folder != UserFolder::None) {
        fs::create_directory(config);
        if (c.user_file_before != nullptr) {
            fs::create_directory(user_file.parent_path());
            orvtest::write_bytes(user_file, c.user_file_before);
            fs::permissions(user_file, static_cast<fs::perms>(user_mode == 0777 ? 0666 : 0644));
            fs::permissions(user_file.parent_path(), static_cast<fs::perms>(user_mode));
        }
        fs::permissions(config, static_cast<fs::perms>(user_mode));
    }
    const SettingsPlaces places{program, c.user_folder == UserFolder::None ? fs::path() : config};

    const ChildRun run = run_as_nobody({}, {}, [&] {
        switch (write_language_setting(places, "fr")) {
            case SettingsSaved::BesideProgram:
                return std::string("beside program");
            case SettingsSaved::ForUser:
                return std::string("for user");
            case SettingsSaved::Nowhere:
                break;
        }
        return std::string("nowhere");
    });
    if (!run.switched)
        GTEST_SKIP() << "the system refused to switch to uid and gid 65534";

    const char* const expected_saved = c.saved == SettingsSaved::BesideProgram ? "beside program"
                                       : c.saved == SettingsSaved::ForUser     ? "for user"
                                                                               : "nowhere";
    EXPECT_EQ(run.output, expected_saved);
    EXPECT_EQ(settings_text(settings_path(program)), expected_text(c.program_file_after));
    EXPECT_EQ(settings_text(user_file), expected_text(c.user_file_after));
    EXPECT_EQ(settings_file_to_read(places),
              std::string_view(c.read_after) == "user" ? user_file : settings_path(program));
    // The trial file is gone, as is any temporary file of a failed write.
    std::set<std::string> left = listing(program);
    left.erase("config.cfg");
    EXPECT_TRUE(left.empty()) << *left.begin();
    if (c.user_folder == UserFolder::ReadOnly && c.user_file_before == nullptr) {
        EXPECT_TRUE(listing(config).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSave,
    ::testing::Values(
        SaveCase{"ProgramFolderWritable", true, nullptr, UserFolder::Creatable, nullptr,
                 SettingsSaved::BesideProgram, "fr", nullptr, "program"},
        SaveCase{"ProgramFolderWritableOldFileReplaced", true, "language=de\ntheme=dark\n",
                 UserFolder::Creatable, nullptr, SettingsSaved::BesideProgram, "fr", nullptr,
                 "program"},
        SaveCase{"ProgramFolderWritableNoUserFolder", true, nullptr, UserFolder::None, nullptr,
                 SettingsSaved::BesideProgram, "fr", nullptr, "program"},
        // An installed program: the user's file is made, with its folder.
        SaveCase{"ProgramFolderReadOnly", false, nullptr, UserFolder::Creatable, nullptr,
                 SettingsSaved::ForUser, nullptr, "fr", "user"},
        // The file that came with the installation stays; the user's file now wins.
        SaveCase{"ProgramFolderReadOnlyItsFileKept", false, "language=de\n", UserFolder::Creatable,
                 nullptr, SettingsSaved::ForUser, "language=de\n", "fr", "user"},
        // A start reads the user's file first, so a copy whose folder can be written writes there
        // too, or its choice would be lost.
        SaveCase{"UsersFileExistsAndWins", true, "language=de\n", UserFolder::Creatable,
                 "language=es\n", SettingsSaved::ForUser, "language=de\n", "fr", "user"},
        SaveCase{"NeitherCanBeWritten", false, nullptr, UserFolder::ReadOnly, nullptr,
                 SettingsSaved::Nowhere, nullptr, nullptr, "program"},
        SaveCase{"NeitherCanBeWrittenUsersFileReadOnly", false, "language=de\n",
                 UserFolder::ReadOnly, "language=es\n", SettingsSaved::Nowhere, "language=de\n",
                 "language=es\n", "user"},
        SaveCase{"ProgramFolderReadOnlyNoUserFolder", false, "language=de\n", UserFolder::None,
                 nullptr, SettingsSaved::Nowhere, "language=de\n", nullptr, "program"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Whether a file can be created is found by trying, as that user, and leaves nothing behind.
struct CreateCase {
    const char* name;
    mode_t folder_mode;  // 0: the folder doesn't exist
    bool can;
};

void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << c.name;
}

class CanCreateFiles : public testing::TempFolder,
                       public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CanCreateFiles, AsAnUnprivilegedUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const CreateCase& c = GetParam();
    fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
    if (const std::optional<std::string> why = why_not_as_nobody(dir_.path()))
        GTEST_SKIP() << *why;
    const fs::path folder = dir_ / "folder";
    if (c.folder_mode != 0) {
        fs::create_directory(folder);
        fs::permissions(folder, static_cast<fs::perms>(c.folder_mode));
    }
    const ChildRun run = run_as_nobody(
        {}, {}, [&] { return std::string(can_create_files_in(folder) ? "yes" : "no"); });
    if (!run.switched)
        GTEST_SKIP() << "the system refused to switch to uid and gid 65534";
    EXPECT_EQ(run.output, c.can ? "yes" : "no");
    if (c.folder_mode != 0) {
        EXPECT_TRUE(listing(folder).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CanCreateFiles,
                         ::testing::Values(CreateCase{"Writable", 0777, true},
                                           CreateCase{"SharedWithStickyBit", 01777, true},
                                           CreateCase{"ReadOnly", 0755, false},
                                           CreateCase{"WriteWithoutSearch", 0766, false},
                                           CreateCase{"Missing", 0, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

#endif

}  // namespace
}  // namespace showdoc

// showsplicer's files beside the program: the settings file written with the platform's line end
// and read back, language files with either line end, and shows in folders named outside ASCII.
#include <gtest/gtest.h>

#include <string>

#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/session.h"
#include "support.h"

namespace portability {
namespace {

// Runs showsplicer's file handling in temporary folders and checks it against raw bytes on disk. A
// language choice goes through config.cfg and back, hand-written settings and language files are
// parsed with both line ends, and a session loads two shows, then saves into one of them with a
// backup. The names below each serve as a program folder for the round trip.
const std::u8string_view kProgramFolders[] = {u8"programs", u8"Jürgen's Tools", u8"東京"};

TEST(ShowsplicerSettings, WrittenWithThePlatformLineEndAndReadBack) {
    TempDir root;
    for (auto name : kProgramFolders) {
        SCOPED_TRACE(utf8(name));
        const fs::path folder = root.path() / showdoc::path_from_utf8(utf8(name));
        fs::create_directory(folder);
        const fs::path config = showsplicer::config_path(folder);
        EXPECT_EQ(config, folder / u8path(u8"config.cfg"));

        showsplicer::save_last_language({folder, {}}, "fr");
        EXPECT_EQ(read_bytes(config), "language=fr" + std::string(kLineEnd));
        EXPECT_EQ(showsplicer::load_last_language({folder, {}}), "fr");

        // The second save must replace the first choice: the byte comparison fails if the "fr"
        // line is still in the file.
        showsplicer::save_last_language({folder, {}}, "es");
        EXPECT_EQ(read_bytes(config), "language=es" + std::string(kLineEnd));
        EXPECT_EQ(showsplicer::load_last_language({folder, {}}), "es");
    }
}

TEST(ShowsplicerSettings, LanguageAndSettingsFilesReadTheSameWithEitherLineEnd) {
    TempDir root;
    const fs::path folder = root.path() / u8path(u8"Bühne 2026");
    fs::create_directory(folder);
    for (std::string_view line_end : {"\n", "\r\n"}) {
        // With "\r\n" the value is followed by a space and a carriage return, and neither may end
        // up in "en". The key has to match despite its capital letter.
        write_bytes(folder / "config.cfg", with_line_ends("# by hand\nLanguage = en \n", line_end));
        EXPECT_EQ(showsplicer::load_last_language({folder, {}}), "en");

        // The doubled backslash puts a backslash and an n into the file, which with_line_ends
        // leaves alone; reading turns the pair into a line break. A # inside a value belongs to
        // it, so hint ends in "b # kept".
        write_bytes(folder / "en.cfg",
                    with_line_ends("button_save = Save\nhint = a\\nb # kept\n", line_end));
        const auto files = showsplicer::lang_files(folder);
        ASSERT_EQ(files.size(), 4u);
        EXPECT_EQ(files[1].path, folder / "en.cfg");
        const auto table = showsplicer::load_language_file(files[1].path);
        EXPECT_EQ(showsplicer::t(table, "button_save"), "Save");
        EXPECT_EQ(showsplicer::t(table, "hint"), "a\nb # kept");
    }
}

TEST(ShowsplicerShows, LoadAndSaveInFoldersNamedOutsideAscii) {
    TempDir root;
    const fs::path folder = root.path() / showdoc::path_from_utf8(utf8(u8"Bühne 2026"));
    fs::create_directory(folder);
    const fs::path source = folder / showdoc::path_from_utf8(utf8(u8"Überraschung.json"));
    const fs::path target = folder / showdoc::path_from_utf8(utf8(u8"東京.json"));
    const std::string target_text = R"({"show": {"name": "Ziel", "ID": "t", "patternCue": []}})";
    write_bytes(source, sample_show_text());
    write_bytes(target, target_text);

    // A fixed time makes the backup's name predictable: 15 December 2026, 10:15:00 gives the stamp
    // 20261215-101500.
    const showdoc::FixedClock clock({2026, 12, 15, 10, 15, 0});
    showsplicer::TransferSession session(clock);
    ASSERT_TRUE(session.load_source(source).ok());
    ASSERT_TRUE(session.load_target(target).ok());

    // The target spelled through its folder's parent is the target; the source is another file.
    const fs::path spelled = folder / ".." / showdoc::path_from_utf8(utf8(u8"Bühne 2026")) /
                             showdoc::path_from_utf8(utf8(u8"東京.json"));
    const showsplicer::SaveQuestions same = session.save_questions(spelled, {});
    EXPECT_FALSE(same.replaces_other_file);
    EXPECT_FALSE(same.target_changed_on_disk);
    EXPECT_TRUE(session.save_questions(source, {}).replaces_other_file);

    const auto saved = session.save({{1}, {"Neu", "", ""}, target, true, {}});
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    EXPECT_EQ(saved.transfer.copied, 1u);
    const fs::path backup = folder / u8path(u8"東京.json.bak.20261215-101500");
    EXPECT_EQ(saved.backup, backup);
    EXPECT_EQ(read_bytes(backup), target_text);
    EXPECT_EQ(read_bytes(folder / u8path(u8"東京.json")),
              with_line_ends(showdoc::pretty_json(session.target_document()), kLineEnd));
    // The save has just changed the target's bytes, so the session must count its own result as
    // the known state, or it would report a foreign change here.
    EXPECT_FALSE(session.save_questions(target, {}).target_changed_on_disk);
    // Byte order puts the dot (0x2E) before Ü (0xC3) and 東 (0xE6). The exact list also fails on
    // any leftover temporary file.
    EXPECT_EQ(
        entry_names(folder),
        (std::vector<std::string>{".run-kind.20261215-101500", utf8(u8"Überraschung.json"),
                                  utf8(u8"東京.json"), utf8(u8"東京.json.bak.20261215-101500")}));
}

}  // namespace
}  // namespace portability

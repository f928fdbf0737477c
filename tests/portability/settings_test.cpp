// The settings file "config.cfg" beside the program: written with the platform's line end, read
// back whatever line ends a hand edit left, also when the program lies in a folder named outside
// ASCII.
#include <gtest/gtest.h>

#include <string>

#include "blockcaster/core/lang.h"
#include "showdoc/files.h"
#include "support.h"

namespace portability {
namespace {

// The three names cover plain ASCII, a Western letter with an apostrophe and a space, and
// characters no Western code page holds, so a path squeezed through a narrow encoding on Windows
// would miss its folder.
const std::u8string_view kProgramFolders[] = {u8"programs", u8"Jürgen's Tools", u8"東京"};

// The root must exist and the name must be new to it, since create_directory makes one level only.
// Each test has its own root, so names may repeat between tests.
fs::path make_program_folder(const TempDir& root, std::u8string_view name) {
    const fs::path folder = root.path() / showdoc::path_from_utf8(utf8(name));
    fs::create_directory(folder);
    return folder;
}

TEST(BlockcasterSettings, WrittenWithThePlatformLineEndAndReadBack) {
    TempDir root;
    for (auto name : kProgramFolders) {
        SCOPED_TRACE(utf8(name));
        const fs::path folder = make_program_folder(root, name);
        // The code is trimmed and put in lower case before it is written: " FR " ends up as
        // "language=fr".
        blockcaster::write_config_lang({folder, {}}, " FR ");
        const fs::path file = folder / u8path(u8"config.cfg");
        EXPECT_EQ(blockcaster::config_path(folder), file);
        EXPECT_EQ(read_bytes(file), "language=fr" + std::string(kLineEnd));
        EXPECT_EQ(blockcaster::read_config_lang({folder, {}}), "fr");

        // The second write replaces the first. Comparing the whole file would show a line appended
        // or left over.
        blockcaster::write_config_lang({folder, {}}, "es");
        EXPECT_EQ(read_bytes(file), "language=es" + std::string(kLineEnd));
        EXPECT_EQ(blockcaster::read_config_lang({folder, {}}), "es");
    }
}

TEST(BlockcasterSettings, HandEditedFilesReadTheSameWithEitherLineEnd) {
    TempDir root;
    const fs::path folder = make_program_folder(root, u8"Bühne 2026");
    for (std::string_view line_end : {"\n", "\r\n"}) {
        write_bytes(folder / "config.cfg",
                    with_line_ends("# chosen by hand\n\nLanguage = EN\nlanguage=fr\n", line_end));
        // The first language line wins, so "EN" beats the later "fr"; the key's case, the value's
        // case and the spaces around "=" don't matter.
        EXPECT_EQ(blockcaster::read_config_lang({folder, {}}), "en");
        // An empty value is passed over and the next line counts. With "\r\n" the first value is a
        // lone "\r", which must count as empty too; the last line has no line end at all.
        write_bytes(folder / "config.cfg", with_line_ends("language=\nlanguage=es", line_end));
        EXPECT_EQ(blockcaster::read_config_lang({folder, {}}), "es");
    }
}

// The language table lies in "lang" beside the program, whose folder may be named outside ASCII.
TEST(BlockcasterLanguageFiles, AreReadFromAProgramFolderNamedOutsideAscii) {
    TempDir root;
    for (auto name : kProgramFolders) {
        SCOPED_TRACE(utf8(name));
        const fs::path folder = make_program_folder(root, name);
        fs::create_directory(folder / "lang");
        write_bytes(
            folder / "lang" / "fr.json",
            with_line_ends(utf8(u8"{\n  \"app_title\": \"Propagation été\"\n}\n"), kLineEnd));
        write_bytes(folder / "lang" / "es.cfg", utf8(u8"{\"app_title\": \"Propagación\"}"));

        EXPECT_EQ(blockcaster::load_lang(folder, "fr").t("app_title"), utf8(u8"Propagation été"));
        EXPECT_EQ(blockcaster::load_lang(folder, "es").t("app_title"), utf8(u8"Propagación"));
        // No file exists for "en" here, so the built-in table answers while the requested code is
        // kept.
        const blockcaster::Lang missing = blockcaster::load_lang(folder, "en");
        EXPECT_EQ(missing.code, "en");
        EXPECT_EQ(missing.t("app_title"), blockcaster::fallback_lang("en").t("app_title"));
    }
}

}  // namespace
}  // namespace portability

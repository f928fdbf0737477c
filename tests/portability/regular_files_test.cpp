// Only regular files are read: a folder, a named pipe or a device where a show, a settings file
// or a language file is expected fails at once, as "not a regular file" where the failure is
// shown, and never waits. The pipe's writer feeds it what the file would say, so that a reader
// that waited for it would take that instead of failing (and the test would show it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "blockcaster/core/lang.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showsplicer/core/lang.h"
#include "support.h"

namespace portability {
namespace {

enum class Kind { Folder, Pipe, Device };

struct Reader {
    const char* name;
    const char* file;     // where it reads, in the program's folder
    const char* content;  // what the file would say: the pipe's writer feeds it this
    // Checks that reading the file in folder (at file) failed and fell back.
    std::function<void(const fs::path& folder, const fs::path& file)> refused;
};

const Reader kReaders[] = {
    {"show", "show.json", R"({"show": {"patternCue": []}})",
     [](const fs::path&, const fs::path& file) {
         const auto read = showdoc::read_json(file);
         ASSERT_FALSE(read.ok());
         const std::string start = "cannot read '" + showdoc::path_to_utf8(file) + "': ";
         EXPECT_EQ(read.error().rfind(start, 0), 0u) << read.error();
         EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
     }},
    {"blockcaster's settings file", "config.cfg", "language=fr\n",
     [](const fs::path& folder, const fs::path&) {
         EXPECT_EQ(blockcaster::read_config_lang({folder, {}}), "de");
     }},
    {"blockcaster's language file", "lang/fr.json", R"({"app_title": "Piped"})",
     [](const fs::path& folder, const fs::path&) {
         const blockcaster::Lang lang = blockcaster::load_lang(folder, "fr");
         EXPECT_EQ(lang.t("app_title"), "Orvanto Group Propagation Tool");
         EXPECT_EQ(lang.code, "fr");
     }},
    {"showsplicer's settings file", "config.cfg", "language=fr\n",
     [](const fs::path& folder, const fs::path&) {
         EXPECT_EQ(showsplicer::load_last_language({folder, {}}), std::nullopt);
     }},
    {"showsplicer's language file", "fr.cfg", "app_title=Piped\n",
     [](const fs::path&, const fs::path& file) {
         EXPECT_TRUE(showsplicer::load_language_file(file).empty());
     }},
};

// Puts something other than a regular file at file; what it returns keeps it there.
std::shared_ptr<void> put(Kind kind, const fs::path& file, const char* content) {
    switch (kind) {
        case Kind::Folder:
            fs::create_directory(file);
            return nullptr;
        case Kind::Pipe:
#ifndef _WIN32
            return std::make_shared<FeedingPipe>(file, content);
#else
            static_cast<void>(content);  // no named pipes in a folder on Windows
            break;
#endif
        case Kind::Device:
            fs::create_symlink("/dev/null", file);
            return nullptr;
    }
    return nullptr;
}

TEST(RegularFiles, AreTheOnlyOnesRead) {
    std::vector<std::pair<Kind, const char*>> kinds = {{Kind::Folder, "folder"}};
    if (!kWindows) {
        kinds.emplace_back(Kind::Pipe, "named pipe");
        kinds.emplace_back(Kind::Device, "link to /dev/null");
    }
    for (const auto& [kind, kind_name] : kinds) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(reader.name) + " as a " + kind_name);
            TempDir folder;
            fs::create_directory(folder.path() / "lang");
            const fs::path file = folder.path() / showdoc::path_from_utf8(reader.file);
            const std::shared_ptr<void> kept = put(kind, file, reader.content);
            reader.refused(folder.path(), file);
        }
    }
}

// A device named as the show itself: /dev/null, or NUL on Windows.
TEST(RegularFiles, ADeviceIsNoShow) {
    const fs::path device = kWindows ? fs::path("NUL") : fs::path("/dev/null");
    const auto read = showdoc::read_json(device);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
}

}  // namespace
}  // namespace portability

// The shipped language files: every key in all four, the named values each text may use, and no
// line feed at the end of texts the window follows with its own line feeds.
#include <gtest/gtest.h>

#include <set>

#include "showsplicer/core/lang.h"
#include "showsplicer/core/text_keys.h"

namespace showsplicer {
namespace {

// Every key with the names of the values it is given: the program's own list.
const std::map<std::string, std::vector<std::string>> kKeys =
    showdoc::key_fields({kTextKeys, showdoc::kCommandLineKeys, showdoc::kFailureKeys});

TEST(SplicerLanguageFiles, EveryKeyInEveryLanguageWithItsValues) {
    // The files are read from the source folder that the build passes in as a macro. A file that
    // failed to load would appear here as an empty table and be caught by the key count below.
    const auto languages = load_languages(lang_files(SHOWSPLICER_LANG_SOURCE_DIR));
    ASSERT_EQ(languages.size(), 4u);
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        std::set<std::string> keys;
        for (const auto& [key, text] : language.table) {
            keys.insert(key);
            const auto known = kKeys.find(key);
            // This has to be an ASSERT: the iterator is dereferenced right after it, and a key
            // missing from the map would give the end iterator.
            ASSERT_NE(known, kKeys.end()) << "unknown key " << key;
            EXPECT_FALSE(text.empty()) << key;
            if (known->second.empty()) {
                // Shown without values: no replacement fields, so no braces at all.
                EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << key;
                continue;
            }
            // Formats with exactly its values, and uses each of them.
            showdoc::Args values;
            // Each value is its own name in angle brackets, such as "<count>" for count, so the
            // formatted text shows which fields were used.
            for (const auto& name : known->second) {
                values.emplace_back(name, "<" + name + ">");
            }
            // t() leaves the whole text unformatted when a field has no value or a brace stands
            // alone. A misspelt field such as "{cuont}" therefore keeps its braces and fails the
            // next check, while a field that was left out is found by the loop after it.
            const std::string formatted = t(language.table, key, values);
            EXPECT_EQ(formatted.find_first_of("{}"), std::string::npos) << key << ": " << text;
            for (const auto& name : known->second) {
                EXPECT_NE(formatted.find("<" + name + ">"), std::string::npos)
                    << key << " lacks " << name;
            }
        }
        // The loop has shown that each key of the table is in the map, so equal sizes mean equal
        // sets. Without this line a key missing from one language would go unnoticed.
        EXPECT_EQ(keys.size(), kKeys.size());
        // The help link opens the guide installed beside the program, in the same language.
        EXPECT_EQ(t(language.table, "help_link_url"), "guide/" + language.code + ".html");
        // The check runs on what t() returns because the table holds backslash n as two
        // characters; only t() turns them into a line feed. It looks at the whole text, not just
        // its end, so a log text has to stay on one line in each language.
        for (const auto& [key, text] : language.table) {
            if (key.rfind("log_", 0) == 0) {
                EXPECT_EQ(t(language.table, key).find('\n'), std::string::npos) << key;
            }
        }
    }
}

// A language file without one of the later keys shows the German text that de.cfg ships.
TEST(SplicerLanguageFiles, FallbacksAreTheShippedGermanTexts) {
    // The raw table is compared, before t() expands anything, so a fallback must match the shipped
    // file character for character. Changing one of these texts in de.cfg means changing the
    // fallback with it.
    const Table german =
        load_language_file(std::filesystem::path(SHOWSPLICER_LANG_SOURCE_DIR) / "de.cfg");
    for (const showdoc::FallbackText& fallback : kGermanFallbacks) {
        SCOPED_TRACE(fallback.key);
        // The map has plain std::string keys, so the lookup needs a string built from the
        // fallback's key; the table's find takes the key as it is.
        EXPECT_TRUE(kKeys.contains(std::string(fallback.key)));
        const auto shipped = german.find(fallback.key);
        // Stops before the iterator is dereferenced if de.cfg lacks the key.
        ASSERT_NE(shipped, german.end());
        EXPECT_EQ(shipped->second, fallback.text);
    }
}

}  // namespace
}  // namespace showsplicer

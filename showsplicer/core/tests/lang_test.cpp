/*
 * Checks how language files are parsed into tables, how the last chosen language is saved and read
 * back, and how a key and its values become shown text. The file tests write small .cfg files into
 * a TempDir and compare the whole result, while the text tests build a Table in memory and pass it
 * to t, show_texts or language_label. Read problems surface as an empty table or nullopt, so the
 * tests look for those values and not for errors. The show_texts test goes one step further and
 * passes its result to cue_line, which ties the tables to the lines of the cue list.
 */
#include "showsplicer/core/lang.h"

#include <gtest/gtest.h>

#include "showdoc/json.h"
#include "temp_dir.h"

namespace showsplicer {
namespace {

using test_support::TempDir;

// The paths are computed without looking at the disk, so /opt/tools need not exist. The order
// matters: load_languages returns its tables in the order of this list, and a test below reaches
// them by position.
TEST(SplicerLangFiles, FourCodesInOrderEachBesideTheProgram) {
    const std::filesystem::path dir = "/opt/tools";
    const auto files = lang_files(dir);
    ASSERT_EQ(files.size(), 4u);
    const char* codes[] = {"de", "en", "fr", "es"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(files[i].code, codes[i]);
        EXPECT_EQ(files[i].path, dir / (std::string(codes[i]) + ".cfg"));
    }
    EXPECT_EQ(config_path(dir), dir / "config.cfg");
}

// One file's content and the complete table expected from it, so a surplus entry fails a row just
// as a lost one does.
struct LangFileCase {
    const char* name;
    std::string content;
    Table expected;
};

// A line splits at its first equals sign, so "a=b=c" gives key "a" and value "b=c". A # starts a
// comment when it is the first character after leading blanks; further along it belongs to the
// value. Bytes that aren't UTF-8 cost the whole file: the good line a=1 before the \xff is dropped
// too. The loader keeps a backslash followed by n as two characters, because t turns them into a
// line feed later.
TEST(SplicerLoadLanguageFile, LineRules) {
    const LangFileCase cases[] = {
        {"plain pair", "app_title=Cue Transfer\n", {{"app_title", "Cue Transfer"}}},
        {"key and value trimmed", "  a  =  b c  \n", {{"a", "b c"}}},
        {"split at first equals", "a=b=c\n", {{"a", "b=c"}}},
        {"comment line skipped", "# a=b\n  # c=d\ne=f\n", {{"e", "f"}}},
        {"hash inside value kept", "a=Nr. #5 # not a comment\n", {{"a", "Nr. #5 # not a comment"}}},
        {"lines without equals skipped", "just text\n\na=b\n", {{"a", "b"}}},
        {"later key replaces earlier", "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
        {"empty value kept", "a=\n", {{"a", ""}}},
        {"empty key kept", "=x\n", {{"", "x"}}},
        {"backslash n kept raw", "a=one\\ntwo\n", {{"a", "one\\ntwo"}}},
        {"CR LF and CR line ends", "a=1\r\nb=2\rc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"UTF-8 text", "a=Schließen – ça\n", {{"a", "Schließen – ça"}}},
        {"invalid UTF-8 gives empty table", "a=1\nb=\xff\n", {}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.write("de.cfg", c.content);
        EXPECT_EQ(load_language_file(file), c.expected);
    }
}

// A folder under the file's name stands for something that exists but can't be read as a file.
// Unlike withdrawn permissions, this also works when the tests run as root.
TEST(SplicerLoadLanguageFile, MissingOrUnreadableFileGivesEmptyTable) {
    TempDir dir;
    EXPECT_TRUE(load_language_file(dir.path() / "missing.cfg").empty());
    std::filesystem::create_directory(dir.path() / "folder.cfg");
    EXPECT_TRUE(load_language_file(dir.path() / "folder.cfg").empty());
}

// With en.cfg alone on disk, the result still has four entries in their fixed order, so a caller
// may rely on the positions whichever files are installed.
TEST(SplicerLoadLanguages, OneTablePerCodeEvenWhenFilesAreMissing) {
    TempDir dir;
    dir.write("en.cfg", "button_quit=Quit\n");
    const auto languages = load_languages(lang_files(dir.path()));
    ASSERT_EQ(languages.size(), 4u);
    EXPECT_EQ(languages[0].code, "de");
    EXPECT_TRUE(languages[0].table.empty());
    EXPECT_EQ(languages[1].code, "en");
    EXPECT_EQ(languages[1].table, (Table{{"button_quit", "Quit"}}));
    EXPECT_EQ(languages[2].code, "fr");
    EXPECT_EQ(languages[3].code, "es");
}

// Both files hold the same key with different texts, so reading the wrong one would show in the
// table.
TEST(SplicerLoadLanguages, OneLanguageByItsCode) {
    TempDir dir;
    dir.write("en.cfg", "button_quit=Quit\n");
    dir.write("fr.cfg", "button_quit=Quitter\n");
    const Language en = load_language(dir.path(), "en");
    EXPECT_EQ(en.code, "en");
    EXPECT_EQ(en.table, (Table{{"button_quit", "Quit"}}));
    EXPECT_EQ(load_language(dir.path(), "fr").table, (Table{{"button_quit", "Quitter"}}));
    // A code with no file, and one that is none of the four, give an empty table.
    EXPECT_TRUE(load_language(dir.path(), "de").table.empty());
    EXPECT_TRUE(load_language(dir.path(), "en.cfg").table.empty());
}

// The reader's result and the language chosen from it are kept apart because they can differ: "EN"
// is read as it stands, and the start language is then "de".
struct SettingsCase {
    const char* name;
    std::string content;
    std::optional<std::string> saved;  // what the reader returns
    std::string start;                 // the language chosen at start
};

// The key is matched without regard to case, while the value is trimmed but keeps its case. The
// first language line that has an equals sign decides, even with an empty value: "language="
// followed by "language=fr" reads as "" and starts in German. An empty string therefore means a
// line without a value, nullopt no usable line at all. Invalid UTF-8 voids the file even when the
// language line itself is good.
TEST(SplicerSettings, ReaderAndStartLanguage) {
    const SettingsCase cases[] = {
        {"plain", "language=en\n", "en", "en"},
        {"no line end", "language=fr", "fr", "fr"},
        {"spaces around key and value", "  Language =  es  \n", "es", "es"},
        {"key in capitals", "LANGUAGE=en\n", "en", "en"},
        {"value case kept, so EN is no code", "language=EN\n", "EN", "de"},
        {"unknown code", "language=it\n", "it", "de"},
        {"first language line ends the search even when empty", "language=\nlanguage=fr\n", "",
         "de"},
        {"first language line wins", "language=es\nlanguage=fr\n", "es", "es"},
        {"comments, blanks and lines without equals skipped",
         "# language=fr\n\nlanguage\ntheme=dark\nlanguage=en\n", "en", "en"},
        {"CR LF line ends", "x=1\r\nlanguage=fr\r\n", "fr", "fr"},
        {"value split at first equals", "language=en=x\n", "en=x", "de"},
        {"no language line", "theme=dark\n", std::nullopt, "de"},
        {"empty file", "", std::nullopt, "de"},
        {"invalid UTF-8 gives nothing", "language=en\n# \xc3\x28\n", std::nullopt, "de"},
        {"encoded surrogate gives nothing", "language=en\n\xed\xa0\x80\n", std::nullopt, "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("config.cfg", c.content);
        const auto saved = load_last_language({dir.path(), {}});
        EXPECT_EQ(saved, c.saved);
        // start_language takes the reader's result unchecked and is the place where unknown codes,
        // empty text and nullopt become "de".
        EXPECT_EQ(start_language(saved), c.start);
    }
}

TEST(SplicerSettings, MissingOrUnreadableFileGivesNothing) {
    TempDir dir;
    EXPECT_EQ(load_last_language({dir.path(), {}}), std::nullopt);
    std::filesystem::create_directory(dir.path() / "config.cfg");
    EXPECT_EQ(load_last_language({dir.path(), {}}), std::nullopt);
    EXPECT_EQ(start_language(std::nullopt), "de");
}

// The saver doesn't merge: the theme and more lines are gone afterwards. The file ends with the
// platform's own line end, and reading it back shows that the reader copes with that.
TEST(SplicerSettings, SaveReplacesTheWholeFileWithOneLine) {
    TempDir dir;
    dir.write("config.cfg", "theme=dark\nlanguage=de\nmore=stuff\n");
    save_last_language({dir.path(), {}}, "fr");
    EXPECT_EQ(dir.read("config.cfg"), "language=fr" + std::string(showdoc::platform_line_end()));
    EXPECT_EQ(load_last_language({dir.path(), {}}), "fr");
}

// The folder doesn't exist, so the write can't succeed. The saver must neither throw nor create
// the folder.
TEST(SplicerSettings, FailedSaveIsIgnored) {
    TempDir dir;
    EXPECT_NO_THROW(save_last_language({dir.path() / "missing", {}}, "en"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// The comparison is exact: " de" shows that nothing is trimmed, "deu" that a matching start isn't
// enough.
TEST(SplicerIsLanguageCode, OnlyTheFourCodesWithTheirCase) {
    for (const auto code : {"de", "en", "fr", "es"}) {
        EXPECT_TRUE(is_language_code(code)) << code;
    }
    for (const auto code : {"", "DE", "En", "it", " de", "deu"}) {
        EXPECT_FALSE(is_language_code(code)) << code;
    }
}

// Empty values mean more than nothing to insert: t then skips formatting, so doubled braces stay
// doubled.
struct TCase {
    const char* name;
    std::string key;
    showdoc::Args values;
    std::string expected;
};

// t looks up the key, turns backslash n into a line feed and, when values are given, fills in the
// fields. If formatting fails, the whole text comes back unformatted: "offen { und {count}" keeps
// its {count} although a value for it was given. Inserted values are not processed again, so a
// backslash n or a brace inside a show name survives as typed.
TEST(SplicerT, LookupExpansionAndFormatting) {
    const Table tr = {
        {"greeting", "Hallo {name}"},       {"two_lines", "Erste\\nZweite\\n"},
        {"braces", "{{literal}} {count}"},  {"only_braces", "Menge {{x}}"},
        {"count", "{count} Cues kopiert."}, {"lone_brace", "offen { und {count}"},
        {"lone_close", "zu } {count}"},     {"indices", "Ausgewählt: {indices}"},
        {"two", "{id} -> {key}"},           {"odd_field", "{count:>3}"},
        {"empty_field", "{} {count}"},
    };
    const TCase cases[] = {
        {"missing key shows the key", "no_such_key", {}, "no_such_key"},
        {"missing key is formatted too", "Key {count}", {{"count", 3}}, "Key 3"},
        {"entry without values", "greeting", {}, "Hallo {name}"},
        {"entry with values", "greeting", {{"name", "Finale"}}, "Hallo Finale"},
        {"backslash n becomes line feed", "two_lines", {}, "Erste\nZweite\n"},
        {"doubled braces stay without values", "only_braces", {}, "Menge {{x}}"},
        {"doubled braces collapse with values", "braces", {{"count", 2}}, "{literal} 2"},
        {"extra values are fine", "count", {{"count", 5}, {"other", "x"}}, "5 Cues kopiert."},
        {"missing field leaves text unformatted", "greeting", {{"count", 1}}, "Hallo {name}"},
        {"lone opening brace leaves text unformatted",
         "lone_brace",
         {{"count", 1}},
         "offen { und {count}"},
        {"lone closing brace leaves text unformatted",
         "lone_close",
         {{"count", 1}},
         "zu } {count}"},
        {"format options are not supported", "odd_field", {{"count", 1}}, "{count:>3}"},
        {"empty field leaves text unformatted", "empty_field", {{"count", 1}}, "{} {count}"},
        {"indices rendering",
         "indices",
         {{"indices", indices_text({0, 2, 5})}},
         "Ausgewählt: [0, 2, 5]"},
        {"two values", "two", {{"id", "SHOW-7"}, {"key", "id"}}, "SHOW-7 -> id"},
        {"value text is not expanded again",
         "greeting",
         {{"name", "a\\nb {x}"}},
         "Hallo a\\nb {x}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t(tr, c.key, c.values), c.expected);
    }
}

// The fallback depends on whether the key is in the table, not on its text: log_value_empty with
// "" stays empty. A key without a German fallback still shows itself.
TEST(SplicerT, LaterKeysFallBackToGerman) {
    const Table tr = {{"cue_uuid_label", "UUID\u00A0:"}, {"log_value_empty", ""}};
    const TCase cases[] = {
        {"the table's text first", "cue_uuid_label", {}, "UUID\u00A0:"},
        {"an empty text is a text", "log_value_empty", {}, ""},
        {"a missing later key shows German", "cue_duration_label", {}, "Dauer:"},
        {"every later key has its German text", "source_show_name_missing", {}, "<ohne Namen>"},
        {"with values as well", "filter_all_files", {{"count", 1}}, "Alle Dateien"},
        {"other keys still show themselves",
         "label_source_show_json",
         {},
         "label_source_show_json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t(tr, c.key, c.values), c.expected);
    }
    // Runs over the list itself, so a fallback added later is covered without a new row.
    for (const showdoc::FallbackText& fallback : kGermanFallbacks) {
        EXPECT_EQ(t({}, fallback.key), fallback.text);
    }
}

// The no-break space before the French colon is part of the label. cue_line puts an ordinary space
// after the label in both languages.
TEST(SplicerShowTexts, ComeFromTheTableOrGerman) {
    const Table french = {
        {"source_show_name_missing", "<sans nom>"}, {"source_show_id_missing", "<sans ID>"},
        {"cue_name_missing", "<sans nom de cue>"},  {"cue_uuid_missing", "<sans UUID>"},
        {"cue_uuid_label", "UUID\u00A0:"},          {"cue_duration_label", "Durée\u00A0:"}};
    const ShowTexts texts = show_texts(french);
    EXPECT_EQ(texts.no_show_name, "<sans nom>");
    EXPECT_EQ(texts.no_show_id, "<sans ID>");
    EXPECT_EQ(texts.no_cue_name, "<sans nom de cue>");
    EXPECT_EQ(texts.no_cue_uuid, "<sans UUID>");
    EXPECT_EQ(texts.uuid_label, "UUID\u00A0:");
    EXPECT_EQ(texts.duration_label, "Durée\u00A0:");

    // An older file: the line reads as it always did.
    const ShowTexts german = show_texts({{"app_title", "x"}});
    // A cue with a duration but neither name nor uuid brings both placeholder texts and the
    // optional duration part into one line.
    auto cue = showdoc::parse_json(R"({"duration": 3})");
    ASSERT_TRUE(cue.ok());
    EXPECT_EQ(cue_line(7, cue.value().root(), german),
              "[7] <ohne Name> | UUID: <ohne UUID> | Dauer: 3");
    EXPECT_EQ(cue_line(7, cue.value().root(), texts),
              "[7] <sans nom de cue> | UUID\u00A0: <sans UUID> | Durée\u00A0: 3");
}

// A text in the table wins whatever the code is, as "Idioma:" under "de" shows. Without it, "de"
// gives the German label and the other three codes the English one.
TEST(SplicerLanguageLabel, FromTheTableElseGermanOrEnglish) {
    EXPECT_EQ(language_label({{"label_language", "Idioma:"}}, "es"), "Idioma:");
    EXPECT_EQ(language_label({{"label_language", "Idioma:"}}, "de"), "Idioma:");
    EXPECT_EQ(language_label({}, "de"), "Sprache:");
    for (const char* code : {"en", "fr", "es"}) {
        EXPECT_EQ(language_label({{"app_title", "x"}}, code), "Language:") << code;
    }
}

// 4999 shows that numbers are written without digit grouping, which would be mistaken for the
// separator between indices.
TEST(SplicerIndicesText, Rendering) {
    EXPECT_EQ(indices_text({}), "[]");
    EXPECT_EQ(indices_text({7}), "[7]");
    EXPECT_EQ(indices_text({0, 2, 5}), "[0, 2, 5]");
    EXPECT_EQ(indices_text({10, 4999}), "[10, 4999]");
}

}  // namespace
}  // namespace showsplicer

/*
 * Checks the show functions without a window: preparing a parsed document as source or target,
 * turning its values into display texts, and copying ticked cues and edited entries into a target.
 * Tables of JSON texts run through one function at a time and are compared with expected texts,
 * lists or documents. Preparation has to come before cues_of, because it puts the cue array in
 * place where there is none. Transfers change the target in memory, so the table tests build a new
 * target for each case while one source serves them all.
 */
#include "showsplicer/core/show.h"

#include <gtest/gtest.h>

#include "showdoc/json.h"

namespace showsplicer {
namespace {

// A parse error is reported together with its text but does not end the test. The caller then gets
// an empty document, so that value() is not called on a failed read.
showdoc::Document parse(std::string_view text) {
    auto read = showdoc::parse_json(text);
    EXPECT_TRUE(read.ok()) << read.error() << " in " << text;
    return read.ok() ? std::move(read).value() : showdoc::Document();
}

// Texts unlike the German ones, so that every text shown is seen to come from them.
const ShowTexts kTexts = {"<no name>", "<no ID>", "<unnamed cue>", "<no UUID>", "Id:", "Length:"};

// A document prepared as a loaded show.
showdoc::Document show_doc(std::string_view text) {
    auto doc = parse(text);
    // Preparing may change the document: a show without a cue array is given an empty one, so
    // callers can use cues_of on what comes back.
    EXPECT_TRUE(prepare_show(doc.root())) << text;
    return doc;
}

TEST(SplicerPrepareShow, StructureOfSourceAndTarget) {
    struct Case {
        const char* text;
        bool is_source;
        bool is_target;
    };
    // The two flags differ for a cue list of the wrong type. A source is only read, so such a list
    // counts as empty; a target would lose the value when its list is written back, so it is
    // refused.
    const Case cases[] = {
        {R"({"show": {}})", true, true},
        {R"({"show": {"patternCue": []}})", true, true},
        {R"({"show": {"patternCue": null}})", true, true},
        // The target's cue list is written back: only an array, or nothing, is one.
        {R"({"show": {"patternCue": {"a": [1]}}})", true, false},
        {R"({"show": {"patternCue": "cues"}})", true, false},
        {R"({"show": {"patternCue": 0}})", true, false},
        {R"({"show": {"patternCue": false}})", true, false},
        {R"([])", false, false},
        {R"("show")", false, false},
        {R"(null)", false, false},
        {R"({})", false, false},
        {R"({"show": []})", false, false},
        {R"({"show": null})", false, false},
        {R"({"show": "x"})", false, false},
        {R"({"Show": {}})", false, false},
    };
    // Source and target are parsed separately, because preparing one would change what the other
    // sees.
    for (const auto& c : cases) {
        auto source = parse(c.text);
        EXPECT_EQ(prepare_show(source.root()), c.is_source) << c.text;
        if (!c.is_source) {
            // A refused document must stay as it was, so it is compared with a fresh parse of the
            // same text.
            EXPECT_EQ(source, parse(c.text)) << "changed: " << c.text;
        }
        auto target = parse(c.text);
        EXPECT_EQ(prepare_target_show(target.root()), c.is_target) << c.text;
        if (c.is_target) {
            EXPECT_TRUE(cues_of(target.root()).size() == cues_of(source.root()).size()) << c.text;
        } else {
            EXPECT_EQ(target, parse(c.text)) << "changed: " << c.text;
        }
    }
}

TEST(SplicerPrepareShow, NonArrayCueListBecomesEmptyArrayInPlace) {
    // The empty string makes a show with no cue list at all; the other texts put in one that is
    // not an array.
    for (const char* cues : {"", R"(, "patternCue": null)", R"(, "patternCue": {"a": 1})",
                             R"(, "patternCue": "cues")", R"(, "patternCue": 3)"}) {
        const std::string text = std::string(R"({"show": {"name": "A")") + cues + R"(, "z": 1}})";
        // A missing list is added behind z, while a wrong one is replaced where it stands. With
        // null the show reads name, patternCue, z before and after.
        const std::string expected_order =
            std::string(cues).empty() ? "name z patternCue" : "name patternCue z";
        auto key_order = [](const showdoc::Document& doc) {
            std::string order;
            for (const showdoc::Member& member : show_of(doc.root())) {
                order += (order.empty() ? "" : " ") + std::string(member.key());
            }
            return order;
        };
        auto doc = show_doc(text);
        EXPECT_TRUE(cues_of(doc.root()).empty()) << cues;
        EXPECT_EQ(key_order(doc), expected_order) << cues;
        // A target takes an empty list only where there was none.
        auto target = parse(text);
        // A refused target is given no array, so cues_of may be called for an accepted one only.
        if (prepare_target_show(target.root())) {
            EXPECT_TRUE(cues_of(target.root()).empty()) << cues;
            EXPECT_EQ(key_order(target), expected_order) << cues;
        }
    }
}

TEST(SplicerDisplayText, OneLinePerValue) {
    struct Case {
        const char* json;
        const char* text;
    };
    // A string stands bare on its own but is quoted and escaped inside an array or object, so the
    // line feed in "x\ny" stays a backslash and an n and the text keeps to one line. Whole numbers
    // keep their digits, even one of 21 digits that no 64-bit integer holds, while decimals are
    // written anew: 1.10 becomes 1.1 and 1E2 becomes 100.0.
    const Case cases[] = {
        {R"("Finale")", "Finale"},
        {R"("")", ""},
        {R"("<b>x</b>")", "<b>x</b>"},
        {R"(0)", "0"},
        {R"(-12)", "-12"},
        {R"(123456789012345678901)", "123456789012345678901"},
        {R"(1.10)", "1.1"},
        {R"(1E2)", "100.0"},
        {R"(0.00001)", "1e-05"},
        {R"(NaN)", "NaN"},
        {R"(true)", "true"},
        {R"(false)", "false"},
        {R"(null)", "null"},
        {R"([])", "[]"},
        {R"({})", "{}"},
        {R"([1, "a", null])", R"([1, "a", null])"},
        {R"({"a": {"b": [true, 2.5]}, "c": "x\ny"})", R"({"a": {"b": [true, 2.5]}, "c": "x\ny"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_text(parse(c.json).root()), c.text) << c.json;
    }
}

TEST(SplicerSourceShowNameAndId, Rules) {
    struct Case {
        const char* show;
        const char* name;
        const char* id;
    };
    // An ID that is empty, zero, null or false gives way to id, and if that is no better, as with
    // [] or {}, the placeholder is shown. A single space counts as an ID. The name knows no such
    // rule: one that is present is shown even when it is empty or null, and the placeholder is for
    // a missing name.
    const Case cases[] = {
        {R"({"name": "Finale", "ID": "S-1"})", "Finale", "S-1"},
        {R"({})", "<no name>", "<no ID>"},
        {R"({"name": ""})", "", "<no ID>"},
        {R"({"name": null, "id": "low"})", "null", "low"},
        {R"({"name": 42, "ID": 7})", "42", "7"},
        {R"({"name": ["a"], "ID": {"x": 1}})", R"(["a"])", R"({"x": 1})"},
        {R"({"ID": "upper", "id": "lower"})", "<no name>", "upper"},
        {R"({"ID": "", "id": "lower"})", "<no name>", "lower"},
        {R"({"ID": 0, "id": "lower"})", "<no name>", "lower"},
        {R"({"ID": 0.0, "id": 5})", "<no name>", "5"},
        {R"({"ID": null, "id": []})", "<no name>", "<no ID>"},
        {R"({"ID": false, "id": {}})", "<no name>", "<no ID>"},
        {R"({"ID": true})", "<no name>", "true"},
        {R"({"ID": " "})", "<no name>", " "},
    };
    for (const auto& c : cases) {
        const auto show = parse(c.show);
        EXPECT_EQ(source_show_name(show.root().as_object(), kTexts), c.name) << c.show;
        EXPECT_EQ(source_show_id(show.root().as_object(), kTexts), c.id) << c.show;
    }
}

TEST(SplicerTargetEntries, OnlyFromStrings) {
    struct Case {
        const char* show;
        TargetEntries expected;
    };
    // The ID is chosen first and its type checked afterwards. So 42 wins over "low" and then
    // leaves the entry empty because it is not a string, while 0 or "" gives way and "low" is
    // taken.
    const Case cases[] = {
        {R"({"name": "N", "ID": "I", "description": "D"})", {"N", "I", "D"}},
        {R"({"name": "N", "id": "i", "description": ""})", {"N", "i", ""}},
        {R"({})", {"", "", ""}},
        {R"({"name": 1, "ID": 42, "description": null})", {"", "", ""}},
        {R"({"ID": 42, "id": "low"})", {"", "", ""}},
        {R"({"ID": "", "id": "low"})", {"", "low", ""}},
        {R"({"ID": 0, "id": "low"})", {"", "low", ""}},
        {R"({"name": ["x"], "description": {"a": "b"}})", {"", "", ""}},
    };
    for (const auto& c : cases) {
        // The parsed document is gone after this statement, so the entries have to own their
        // texts.
        const auto entries = target_entries(parse(c.show).root().as_object());
        EXPECT_EQ(entries.name, c.expected.name) << c.show;
        EXPECT_EQ(entries.id, c.expected.id) << c.show;
        EXPECT_EQ(entries.description, c.expected.description) << c.show;
    }
}

TEST(SplicerCueLine, Format) {
    struct Case {
        std::size_t index;
        const char* cue;
        const char* line;
    };
    // The length is left out when duration is missing or an empty string, but 0, null, false and a
    // single space are shown. An empty name stays empty, which leaves two spaces behind the index.
    // An item that is not an object still gets its line, with placeholders for name and
    // identifier.
    const Case cases[] = {
        {0, R"({"name": "Intro", "uuid": "u-1", "duration": 12})",
         "[0] Intro | Id: u-1 | Length: 12"},
        {3, R"({"name": "Intro", "uuid": "u-1"})", "[3] Intro | Id: u-1"},
        {12, R"({})", "[12] <unnamed cue> | Id: <no UUID>"},
        {1, R"({"duration": 0})", "[1] <unnamed cue> | Id: <no UUID> | Length: 0"},
        {1, R"({"name": "A", "uuid": "b", "duration": ""})", "[1] A | Id: b"},
        {1, R"({"name": "A", "uuid": "b", "duration": " "})", "[1] A | Id: b | Length:  "},
        {1, R"({"name": "A", "uuid": "b", "duration": "4s"})", "[1] A | Id: b | Length: 4s"},
        {2, R"({"name": "A", "uuid": "b", "duration": 2.50})", "[2] A | Id: b | Length: 2.5"},
        {2, R"({"name": "A", "uuid": "b", "duration": 1e20})", "[2] A | Id: b | Length: 1e+20"},
        {2, R"({"name": "A", "uuid": "b", "duration": null})", "[2] A | Id: b | Length: null"},
        {2, R"({"name": "A", "uuid": "b", "duration": false})", "[2] A | Id: b | Length: false"},
        {2, R"({"name": "", "uuid": ""})", "[2]  | Id: "},
        {4, R"({"name": null, "uuid": true})", "[4] null | Id: true"},
        {4, R"({"name": ["a", 1], "uuid": {"k": "v"}})", R"([4] ["a", 1] | Id: {"k": "v"})"},
        {5, R"("just a string")", "[5] <unnamed cue> | Id: <no UUID>"},
        {5, R"(17)", "[5] <unnamed cue> | Id: <no UUID>"},
        {5, R"(null)", "[5] <unnamed cue> | Id: <no UUID>"},
        {5, R"([{"name": "x"}])", "[5] <unnamed cue> | Id: <no UUID>"},
        {6, R"({"name": "Rock & Roll <b>", "uuid": "ü"})", "[6] Rock & Roll <b> | Id: ü"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cue_line(c.index, parse(c.cue).root(), kTexts), c.line) << c.cue;
    }
}

TEST(SplicerTickedIndices, AscendingOnes) {
    EXPECT_EQ(ticked_indices({}), std::vector<std::size_t>{});
    EXPECT_EQ(ticked_indices({false, false}), std::vector<std::size_t>{});
    // The parentheses around the vector keep the commas in its braces from being read as further
    // macro arguments.
    EXPECT_EQ(ticked_indices({true, false, true, false, false, true}),
              (std::vector<std::size_t>{0, 2, 5}));
}

// Names and identifiers carry their position, so an expected list such as c0, c2 tells which
// indices were copied. The nested params let the copy test change something below the top level of
// a cue.
constexpr const char* kSource = R"({"show": {"patternCue": [
    {"name": "c0", "uuid": "u0", "params": {"dim": 1}},
    {"name": "c1", "uuid": "u1"},
    {"name": "c2", "uuid": "u2", "params": {"dim": 2}}
]}})";

// Comparing the text of the show also checks where a member stands, such as a new ID that must
// come last.
std::string show_text(const showdoc::Document& doc) {
    return showdoc::pretty_json(*doc.root().as_object().find("show"));
}

TEST(SplicerApplyTransfer, MetadataRules) {
    struct Case {
        const char* name;
        const char* target_show;
        EntryEdits entries;
        const char* expected_show;
        std::optional<std::string> name_set;
        std::optional<std::string> id_set;
        std::string id_key;
        bool description_set;
    };
    // Entries are trimmed first, and one that is blank after that changes nothing, just like one
    // not given. The ID is written to the key ID when the show has it, whatever its value, else to
    // id, else to a new ID at the end. This is not the rule for reading: with "ID": null and "id":
    // "a" the display takes "a", but the transfer writes to ID.
    const Case cases[] = {
        {"existing ID",
         R"({"name": "old", "ID": "X", "description": "d", "patternCue": []})",
         {"  New  ", " N-1 ", " Desc "},
         R"({"name": "New", "ID": "N-1", "description": "Desc", "patternCue": []})",
         "New",
         "N-1",
         "ID",
         true},
        {"only id",
         R"({"id": 5, "patternCue": []})",
         {"", "N-2", ""},
         R"({"id": "N-2", "patternCue": []})",
         std::nullopt,
         "N-2",
         "id",
         false},
        {"both: ID wins even when empty",
         R"({"id": "a", "ID": null, "patternCue": []})",
         {"", "N-3", ""},
         R"({"id": "a", "ID": "N-3", "patternCue": []})",
         std::nullopt,
         "N-3",
         "ID",
         false},
        {"neither: new last ID",
         R"({"name": "n", "patternCue": [], "x": 1})",
         {"", "N-4", "new desc"},
         R"({"name": "n", "patternCue": [], "x": 1, "ID": "N-4", "description": "new desc"})",
         std::nullopt,
         "N-4",
         "ID",
         true},
        {"blank entries change nothing",
         R"({"name": "n", "ID": "i", "description": "d", "patternCue": []})",
         {"", " \t ", "   "},
         R"({"name": "n", "ID": "i", "description": "d", "patternCue": []})",
         std::nullopt,
         std::nullopt,
         "",
         false},
        {"entries not given leave their members as they are",
         R"({"name": "  old  ", "ID": "", "id": "i", "description": "d\n", "patternCue": []})",
         {std::nullopt, std::nullopt, std::nullopt},
         R"({"name": "  old  ", "ID": "", "id": "i", "description": "d\n", "patternCue": []})",
         std::nullopt,
         std::nullopt,
         "",
         false},
        {"new name appended",
         R"({"patternCue": []})",
         {"Finale", "", ""},
         R"({"patternCue": [], "name": "Finale"})",
         "Finale",
         std::nullopt,
         "",
         false},
    };
    const auto source = show_doc(kSource);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = show_doc(std::string(R"({"show": )") + c.target_show + "}");
        // No cue is ticked here, so whatever changes in the target comes from the entries.
        const auto result = apply_transfer(target.root(), cues_of(source.root()), {}, c.entries);
        EXPECT_EQ(show_text(target), showdoc::pretty_json(parse(c.expected_show).root()));
        EXPECT_EQ(result.name, c.name_set);
        EXPECT_EQ(result.id, c.id_set);
        if (c.id_set) {
            EXPECT_EQ(result.id_key, c.id_key);
        }
        EXPECT_EQ(result.description_set, c.description_set);
        EXPECT_EQ(result.copied, 0u);
    }
}

// Needs cues that are objects with a string as name; for any other cue find or as_string would
// have nothing to give.
std::vector<std::string> cue_names(const showdoc::Document& doc) {
    std::vector<std::string> names;
    for (const auto& cue : cues_of(doc.root())) {
        names.emplace_back(cue.as_object().find("name")->as_string());
    }
    return names;
}

TEST(SplicerApplyTransfer, CopiesTickedCuesInAscendingOrder) {
    struct Case {
        const char* name;
        std::vector<std::size_t> ticked;
        std::vector<std::string> names;
        std::size_t copied;
    };
    // Copies go behind the cues already there, in the order of the source and not of the ticks:
    // {2, 0} gives t0, c0, c2. An index beyond the three source cues is skipped, so {7, 1, 3}
    // copies c1 alone and the count is 1.
    const Case cases[] = {
        {"two and zero", {2, 0}, {"t0", "c0", "c2"}, 2},
        {"all", {0, 1, 2}, {"t0", "c0", "c1", "c2"}, 3},
        {"none", {}, {"t0"}, 0},
        {"out of range skipped", {7, 1, 3}, {"t0", "c1"}, 1},
        // A cue is ticked or not: an index given twice is one tick.
        {"ticked twice", {2, 2}, {"t0", "c2"}, 1},
        {"ticked twice among others", {2, 0, 2, 0, 1}, {"t0", "c0", "c1", "c2"}, 3},
        {"only out of range", {3}, {"t0"}, 0},
    };
    const auto source = show_doc(kSource);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = show_doc(R"({"show": {"patternCue": [{"name": "t0"}]}})");
        const auto result = apply_transfer(target.root(), cues_of(source.root()), c.ticked, {});
        EXPECT_EQ(cue_names(target), c.names);
        EXPECT_EQ(result.copied, c.copied);
    }
}

TEST(SplicerApplyTransfer, CopiesAreDeepAndRepeatable) {
    auto source = show_doc(kSource);
    const std::string source_before = showdoc::pretty_json(source.root());
    auto target = show_doc(R"({"show": {"patternCue": [{"name": "c0", "uuid": "u0"}]}})");
    showdoc::Array& source_cues = cues_of(source.root());
    // This reference is used again after the transfers, so they have to append to the array in
    // place.
    showdoc::Array& target_cues = cues_of(target.root());

    apply_transfer(target.root(), source_cues, {0}, {});
    apply_transfer(target.root(), source_cues, {0}, {});
    // A failure ends the test here, because the lines below index the array up to 2.
    ASSERT_EQ(cue_names(target), (std::vector<std::string>{"c0", "c0", "c0"}));
    EXPECT_EQ(target_cues[1], source_cues[0]);

    // Changing a copy leaves the source and the other copy alone.
    target_cues[1].as_object().find("params")->as_object().set("dim").set_integer(99);
    EXPECT_EQ(showdoc::pretty_json(source.root()), source_before);
    EXPECT_EQ(target_cues[2], source_cues[0]);
    // And changing the source leaves the copies alone.
    source_cues[0].as_object().set("name").set_string("changed");
    EXPECT_EQ(cue_names(target), (std::vector<std::string>{"c0", "c0", "c0"}));
}

TEST(SplicerApplyTransfer, NamesCopiesWhoseUuidTheTargetAlreadyHolds) {
    // The ticked indices below count from zero in this list: 0 and 2 share u0, 3 has no uuid, 4
    // has null, 5 the number and 6 the text, 7 is no object and 8 holds an array.
    const auto source = show_doc(R"({"show": {"patternCue": [
        {"uuid": "u0"}, {"uuid": "u1"}, {"uuid": "u0"}, {}, {"uuid": null}, {"uuid": 5},
        {"uuid": "5"}, "not a cue", {"uuid": ["a"]}
    ]}})");
    struct Case {
        const char* name;
        const char* target_cues;
        std::vector<std::size_t> ticked;
        std::vector<std::string> repeated;
    };
    // A copy is compared with the target's cues and with copies made before it, so {0, 2} names u0
    // even for an empty target. With u0 there already, {2, 0} makes two repeats but names it once.
    const Case cases[] = {
        {"none there", "[]", {0, 1}, {}},
        {"one there", R"([{"uuid": "u1"}])", {0, 1}, {"u1"}},
        {"twice in one transfer", "[]", {0, 2}, {"u0"}},
        {"named once", R"([{"uuid": "u0"}])", {2, 0}, {"u0"}},
        {"in the order of the copies", R"([{"uuid": "u1"}, {"uuid": "u0"}])", {1, 0}, {"u0", "u1"}},
        {"missing and null are no identifiers", R"([{}, {"uuid": null}])", {3, 4}, {}},
        {"a number is not the text of its digits", R"([{"uuid": 5}])", {6}, {}},
        {"a number", R"([{"uuid": 5}])", {5}, {"5"}},
        {"not an object", R"(["not a cue"])", {7}, {}},
        {"an array", R"([{"uuid": ["a"]}])", {8}, {R"(["a"])"}},
        {"outside the source", R"([{"uuid": "u0"}])", {40}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = show_doc(std::string(R"({"show": {"patternCue": )") + c.target_cues + "}}");
        const std::size_t before = cues_of(target.root()).size();
        const auto result = apply_transfer(target.root(), cues_of(source.root()), c.ticked, {});
        EXPECT_EQ(result.repeated_uuids, c.repeated);
        // The copies are appended all the same.
        EXPECT_EQ(cues_of(target.root()).size(), before + result.copied);
    }
}

TEST(SplicerApplyTransfer, SourceMayBeTheTargetsOwnCueList) {
    auto doc = show_doc(kSource);
    // The list being read is also the one that grows. The cues still to be copied must survive
    // that growth, and the identifiers of the copies count as repeated because the target holds
    // them from the start.
    const auto result = apply_transfer(doc.root(), cues_of(doc.root()), {0, 2}, {});
    EXPECT_EQ(result.copied, 2u);
    EXPECT_EQ(cue_names(doc), (std::vector<std::string>{"c0", "c1", "c2", "c0", "c2"}));
    EXPECT_EQ(result.repeated_uuids, (std::vector<std::string>{"u0", "u2"}));
}

}  // namespace
}  // namespace showsplicer

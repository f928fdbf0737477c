/*
 * Pins down how cue lists are recognised and found in a parsed show, and how a cue's label is
 * written. Tables of JSON texts drive the parameterized tests for shapes, search order and labels,
 * while the tests of the search limits build large documents in code. Search results point into
 * the document they came from, so each test keeps that document alive while it uses them.
 */
#include "blockcaster/core/cuelist.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "showdoc/json.h"
#include "showdoc/value.h"

namespace blockcaster {
namespace {

using showdoc::Array;
using showdoc::Document;
using showdoc::Object;
using showdoc::Value;

// A failed parse is reported with its text and the test goes on with an empty document, because
// ASSERT macros can't be used in a function that returns a value. The message is only evaluated on
// failure, so error() isn't asked of a good result.
Document parse(std::string_view text) {
    showdoc::Result<Document> read = showdoc::parse_json(text);
    EXPECT_TRUE(read.ok()) << read.error() << "\n" << text;
    return read.ok() ? std::move(read).value() : Document();
}

// Makes v a cue with an identifier and a block in group 1.
void make_cue(Value& v, std::string_view id) {
    Object& o = v.set_object();
    o.set("id").set_string(id);
    o.set("params").set_object();
}

// ---------------------------------------------------------------------------------------------
// Groups, cues and lists

TEST(GroupKey, MapsTheFourGroupNumbers) {
    EXPECT_EQ(group_key(1), "params");
    EXPECT_EQ(group_key(2), "secondaryParams");
    EXPECT_EQ(group_key(3), "tertiaryParams");
    EXPECT_EQ(group_key(4), "quaternaryParams");
    // Numbers just outside the range give an empty key rather than a neighbouring group's.
    EXPECT_EQ(group_key(0), "");
    EXPECT_EQ(group_key(5), "");
}

// One JSON text with both expected answers. They are separate questions: a cue-like value is a
// single object, a qualifying one is an array, so no row expects both.
struct ShapeCase {
    const char* json;
    bool cue_like;
    bool qualifying;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the JSON text for a
// failing case; without it the struct would show up as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.json;
}

class ValueShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ValueShape, IsCueLikeAndQualifies) {
    const Document doc = parse(GetParam().json);
    EXPECT_EQ(is_cue_like(doc.root()), GetParam().cue_like);
    EXPECT_EQ(is_qualifying_list(doc.root()), GetParam().qualifying);
}

// The rows fix these rules: a group key makes an object cue-like whatever its value, even null,
// and its case matters, so "Params" doesn't count. A list qualifies when it isn't empty, holds
// nothing but objects and has at least one cue-like element. So [{"a": 1}, {"secondaryParams":
// {}}] qualifies, while [{"params": 1}, 3] fails on the number.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueShape,
    ::testing::Values(ShapeCase{R"({"params": null})", true, false},
                      ShapeCase{R"({"quaternaryParams": 1})", true, false},
                      ShapeCase{R"({"name": "x", "tertiaryParams": []})", true, false},
                      ShapeCase{R"({"Params": {}})", false, false},
                      ShapeCase{R"({})", false, false}, ShapeCase{R"("params")", false, false},
                      ShapeCase{R"(null)", false, false}, ShapeCase{R"([])", false, false},
                      ShapeCase{R"([{"params": 1}])", false, true},
                      ShapeCase{R"([{"a": 1}, {"secondaryParams": {}}])", false, true},
                      ShapeCase{R"([{"a": 1}, {"b": 2}])", false, false},
                      ShapeCase{R"([{"params": 1}, 3])", false, false},
                      ShapeCase{R"([{"params": 1}, null])", false, false},
                      ShapeCase{R"([{"params": 1}, [{"params": 1}]])", false, false},
                      ShapeCase{R"([["params"]])", false, false}));

// ---------------------------------------------------------------------------------------------
// find_cue_list on small documents

struct FindCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* json;
    const char* path;      // nullptr: nothing is found
    const char* first_id;  // "id" of the found list's first cue
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindCueList : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindCueList, FindsTheRightListWithItsPathText) {
    const FindCase& c = GetParam();
    Document doc = parse(c.json);
    const std::optional<CueListLocation> found = find_cue_list(doc.root());
    // These rows have no first_id either, so the test must end here. The message reads found->path
    // only when the expectation fails, which is when found holds a value.
    if (c.path == nullptr) {
        EXPECT_FALSE(found.has_value()) << found->path;
        return;
    }
    // The ASSERT checks from here on stop the test before an empty optional, a null pointer or an
    // empty list would be used by the lines after them.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, c.path);
    ASSERT_NE(found->cues, nullptr);
    ASSERT_FALSE(found->cues->empty());
    // Checking the first cue's id shows that the right list was found, not just one with the right
    // path text.
    const Value* id = (*found->cues)[0].as_object().find("id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->as_string(), c.first_id);
}

// The first rows cover the fixed places, tried in the order show.patternCue, cues, cue,
// patternCue; their paths carry no "root." prefix. A list there that is empty or holds a
// non-object is passed over. The later rows cover the scan, whose paths start at "root". It tests
// an object's members before entering any of them, then goes depth first into the last one, so "b"
// beats "a" even when its list lies deeper. Array elements are entered but not tested themselves,
// which is why [[{"id": "a", "params": 1}]] yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Documents, FindCueList,
    ::testing::Values(
        FindCase{"ShowPatternCue", R"({"show": {"patternCue": [{"id": "s", "params": {}}]}})",
                 "show.patternCue", "s"},
        FindCase{"ShowPatternCueWinsOverCues",
                 R"({"cues": [{"id": "c", "params": 1}],
                     "show": {"patternCue": [{"id": "s", "params": 1}]}})",
                 "show.patternCue", "s"},
        FindCase{"TopLevelCues", R"({"cues": [{"id": "c", "params": 1}]})", "cues", "c"},
        FindCase{"CuesBeforeCueBeforePatternCue",
                 R"({"patternCue": [{"id": "p", "params": 1}], "cue": [{"id": "q", "params": 1}],
                     "cues": [{"id": "c", "params": 1}]})",
                 "cues", "c"},
        FindCase{"CueBeforePatternCue",
                 R"({"patternCue": [{"id": "p", "params": 1}], "cue": [{"id": "q", "params": 1}]})",
                 "cue", "q"},
        FindCase{"TopLevelPatternCueWithNullBlock",
                 R"({"patternCue": [{"id": "p", "params": null}]})", "patternCue", "p"},
        FindCase{"EmptyPatternCueDoesNotQualify",
                 R"({"show": {"patternCue": []}, "cues": [{"id": "c", "params": 1}]})", "cues",
                 "c"},
        FindCase{"EmptyPatternCueAlone", R"({"show": {"patternCue": []}})", nullptr, nullptr},
        FindCase{"ImpurePatternCueDoesNotQualify",
                 R"({"show": {"patternCue": [{"id": "s", "params": 1}, 3]}})", nullptr, nullptr},
        FindCase{"ImpurePatternCueThenOtherList",
                 R"({"show": {"patternCue": [{"id": "s", "params": 1}, "x"], "name": "Show"},
                     "cue": [{"id": "q", "secondaryParams": 1}]})",
                 "cue", "q"},
        FindCase{"ListWithoutAnyCueDoesNotQualify", R"({"cues": [{"id": "a"}, {"id": "b"}]})",
                 nullptr, nullptr},
        FindCase{"OneCueLikeElementIsEnough",
                 R"({"cues": [{"id": "a"}, {"id": "b", "tertiaryParams": {}}]})", "cues", "a"},
        FindCase{"ShowThatIsAListIsFoundByTheScan", R"({"show": [{"id": "x", "params": 1}]})",
                 "root.show", "x"},
        FindCase{"ScanFindsNestedCues", R"({"data": {"cues": [{"id": "d", "params": 1}]}})",
                 "root.data.cues", "d"},
        FindCase{"LaterSiblingEnteredFirst",
                 R"({"a": {"cues": [{"id": "a1", "params": 1}]},
                     "b": {"cues": [{"id": "b1", "params": 1}]}})",
                 "root.b.cues", "b1"},
        FindCase{"MembersTestedBeforeAnyIsEntered",
                 R"({"deep": {"list": [{"id": "deep", "params": 1}]},
                     "z": [{"id": "z", "params": 1}]})",
                 "root.z", "z"},
        FindCase{"DepthFirstIntoTheLaterSibling",
                 R"({"a": {"l": [{"id": "a", "params": 1}]},
                     "b": {"y": {"z": {"l": [{"id": "b", "params": 1}]}}}})",
                 "root.b.y.z.l", "b"},
        FindCase{"ArrayElementPaths",
                 R"({"shows": [{"name": "x"}, {"patternCue": [{"id": "p", "params": 1}]}]})",
                 "root.shows[1].patternCue", "p"},
        FindCase{"LaterArrayElementEnteredFirst",
                 R"({"shows": [{"patternCue": [{"id": "p0", "params": 1}]},
                               {"patternCue": [{"id": "p1", "params": 1}]}]})",
                 "root.shows[1].patternCue", "p1"},
        FindCase{"NestedArrays", R"({"x": [[{"cues": [{"id": "n", "params": 1}]}]]})",
                 "root.x[0][0].cues", "n"},
        FindCase{"ArrayDocumentOfCuesYieldsNothing",
                 R"([{"id": "a", "params": 1}, {"id": "b", "params": 1}])", nullptr, nullptr},
        FindCase{"ArrayDocumentWithAListInACue",
                 R"([{"id": "a", "params": 1, "sub": [{"id": "s", "params": 1}]}])", "root[0].sub",
                 "s"},
        FindCase{"ArrayElementsAreNeverTested", R"([[{"id": "a", "params": 1}]])", nullptr,
                 nullptr},
        FindCase{"EmptyObject", R"({})", nullptr, nullptr},
        FindCase{"EmptyArray", R"([])", nullptr, nullptr},
        FindCase{"Number", R"(42)", nullptr, nullptr},
        FindCase{"Text", R"("cues")", nullptr, nullptr},
        FindCase{"Null", R"(null)", nullptr, nullptr},
        FindCase{"Boolean", R"(true)", nullptr, nullptr}),
    [](const auto& tc) { return std::string(tc.param.name); });

// An object whose member "list" is an array of n objects, the last of which holds a cue list.
Document list_with_target_at(std::size_t n) {
    Document doc;
    Array& elements = doc.root().set_object().set("list").set_array();
    // Adds n - 1 empty objects, so the holder lands at index n - 1: for n = 200 that is list[199].
    // Neither they nor the holder have a group key, so "list" itself doesn't qualify and the scan
    // has to enter its elements.
    for (std::size_t i = 0; i + 1 < n; ++i)
        elements.push_back().set_object();
    Object& holder = elements.push_back().set_object();
    make_cue(holder.set("cues").set_array().push_back(), "target");
    return doc;
}

TEST(FindCueListBounds, LooksAtTheFirst200ElementsOfAnArray) {
    Document found = list_with_target_at(200);
    const auto at_200th = find_cue_list(found.root());
    ASSERT_TRUE(at_200th.has_value());
    EXPECT_EQ(at_200th->path, "root.list[199].cues");

    // With 201 elements the holder sits at index 200, one past the last element looked at. The two
    // sizes together pin the limit from both sides.
    Document missed = list_with_target_at(201);
    EXPECT_FALSE(find_cue_list(missed.root()).has_value());
}

// An object with n members that are objects; the first holds a cue list. The scan enters the
// later siblings first, so the first member is the last container visited: visit n + 1.
Document siblings_with_target_first(std::size_t n) {
    Document doc;
    Object& root = doc.root().set_object();
    // The holder must be added first, since the scan takes the members in reverse. With n = 3 the
    // visits are root, m2, m1, m0, so the list turns up at visit 4.
    Object& holder = root.set("m0").set_object();
    make_cue(holder.set("cues").set_array().push_back(), "target");
    // The fillers are empty objects: each costs one visit and adds nothing further to enter, which
    // keeps the count exact.
    for (std::size_t i = 1; i < n; ++i) {
        std::string key = "m";
        key += std::to_string(i);
        root.set(key).set_object();
    }
    return doc;
}

TEST(FindCueListBounds, VisitsAtMost20000Containers) {
    // Root takes visit 1, the 19998 fillers take visits 2 to 19999, and m0 comes at 20000, the
    // last one allowed.
    Document within = siblings_with_target_first(19999);  // found at visit 20000
    const auto found = find_cue_list(within.root());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, "root.m0.cues");

    Document beyond = siblings_with_target_first(20000);  // would need visit 20001
    EXPECT_FALSE(find_cue_list(beyond.root()).has_value());
}

// A chain of objects nested depth levels below the root, the innermost holding a cue list.
Document chain(std::size_t depth) {
    Document doc;
    Value* v = &doc.root();
    // Each round turns v into an object and steps into its new member "n". After the loop v is
    // still an unset value, which becomes the object that holds the list; for depth 0 that is the
    // root itself.
    for (std::size_t i = 0; i < depth; ++i)
        v = &v->set_object().set("n");
    make_cue(v->set_object().set("cues").set_array().push_back(), "deep");
    return doc;
}

// Guards against a depth limit or a path text that gets cut short: 500 levels have to be followed,
// and each must appear in the path as ".n".
TEST(FindCueListBounds, FollowsDeepChains) {
    Document doc = chain(500);
    const auto found = find_cue_list(doc.root());
    ASSERT_TRUE(found.has_value());
    std::string expected = "root";
    for (int i = 0; i < 500; ++i)
        expected += ".n";
    EXPECT_EQ(found->path, expected + ".cues");
}

// The result must be the document's own array and not a copy, because edits made through it have
// to reach the document. Here "params" changes from an object to 7 through the pointer, and the
// document's text shows it in the same member position. This covers a list at a fixed place.
TEST(FindCueList, ReturnsTheListInsideTheDocument) {
    Document doc = parse(R"({"show": {"patternCue": [{"id": "a", "params": {"x": 1}}]}})");
    const auto found = find_cue_list(doc.root());
    ASSERT_TRUE(found.has_value());
    Array& in_doc = doc.root().as_object().find("show")->as_object().find("patternCue")->as_array();
    EXPECT_EQ(found->cues, &in_doc);
    (*found->cues)[0].as_object().set("params").set_integer(7);
    EXPECT_EQ(showdoc::pretty_json(doc.root()),
              "{\n  \"show\": {\n    \"patternCue\": [\n      {\n        \"id\": \"a\",\n"
              "        \"params\": 7\n      }\n    ]\n  }\n}");
}

// The same guarantee for a list the scan finds, here below an array element. Its first cue has no
// group key; the second one makes the list qualify.
TEST(FindCueList, ScannedListIsInsideTheDocumentToo) {
    Document doc = parse(R"({"data": [{"cues": [{"id": "a"}, {"params": 1}]}]})");
    const auto found = find_cue_list(doc.root());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, "root.data[0].cues");
    Array& in_doc =
        doc.root().as_object().find("data")->as_array()[0].as_object().find("cues")->as_array();
    EXPECT_EQ(found->cues, &in_doc);
}

// ---------------------------------------------------------------------------------------------
// get_cue_label

struct LabelCase {
    const char* name;
    const char* cue;
    // Counted from 0, while the label counts from 1: index 0 is shown as 001.
    std::size_t index;
    const char* expected;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class CueLabel : public ::testing::TestWithParam<LabelCase> {};

// The parsed document is a temporary that lives until the end of the full expression, so its root
// is still valid during the call.
TEST_P(CueLabel, RendersTheCue) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(get_cue_label(parse(c.cue).root(), c.index), c.expected);
}

// A label is the number padded to three digits, two spaces, then the name and the id in
// parentheses, three spaces apart when both exist, or <cue> when neither does. The name comes from
// name, title or label and the id from uuid, id or cueId: the first that isn't empty, zero, false
// or null, whatever the member order. So index 0 with name 0, title false, label "Lbl" and cueId
// "c9" gives "001  Lbl   (c9)". Numbers and containers are written as compact JSON text, so 1E2
// becomes 100.0.
INSTANTIATE_TEST_SUITE_P(
    Cues, CueLabel,
    ::testing::Values(
        LabelCase{"NameAndId", R"({"name": "Intro", "uuid": "a1"})", 0, "001  Intro   (a1)"},
        LabelCase{"NameOnly", R"({"name": "Intro", "params": {}})", 1, "002  Intro"},
        LabelCase{"IdOnly", R"({"uuid": "a1"})", 2, "003  (a1)"},
        LabelCase{"Neither", R"({"params": {}})", 3, "004  <cue>"},
        LabelCase{"PaddedToTwoDigits", R"({})", 9, "010  <cue>"},
        LabelCase{"ThreeDigits", R"({})", 98, "099  <cue>"},
        LabelCase{"Hundred", R"({})", 99, "100  <cue>"},
        LabelCase{"NineHundredNinetyNine", R"({})", 998, "999  <cue>"},
        LabelCase{"FourDigitsKept", R"({})", 999, "1000  <cue>"},
        LabelCase{"FiveDigits", R"({"name": "X"})", 12344, "12345  X"},
        LabelCase{"EmptyNameThenTitle", R"({"name": "", "title": "Scene"})", 0, "001  Scene"},
        LabelCase{"EmptyValuesSkipped",
                  R"({"name": 0, "title": false, "label": "Lbl", "uuid": null, "id": [],
                      "cueId": "c9"})",
                  0, "001  Lbl   (c9)"},
        LabelCase{"AllEmpty",
                  R"({"name": [], "title": {}, "label": null, "uuid": 0.0, "id": "",
                      "cueId": false})",
                  4, "005  <cue>"},
        LabelCase{"NameKeysInOrderNotMemberOrder",
                  R"({"label": "L", "title": "T", "name": "N", "cueId": "c", "uuid": "u"})", 0,
                  "001  N   (u)"},
        LabelCase{"IdThenCueId", R"({"uuid": "", "id": "i", "cueId": "c"})", 0, "001  (i)"},
        LabelCase{"CueIdLast", R"({"cueId": "c"})", 0, "001  (c)"},
        LabelCase{"TextUnchanged", R"({"name": "  Blue <b>Wash</b> "})", 0,
                  "001    Blue <b>Wash</b> "},
        LabelCase{"NonAsciiText", "{\"name\": \"Fin\xC3\xA1l\xC3\xA9\"}", 0,
                  "001  Fin\xC3\xA1l\xC3\xA9"},
        LabelCase{"WholeNumber", R"({"name": 7, "id": -3})", 0, "001  7   (-3)"},
        LabelCase{"DoubleKeepsItsPoint", R"({"name": 1.0})", 0, "001  1.0"},
        LabelCase{"DoubleShortestForm", R"({"name": 1.10, "id": 1E2})", 0, "001  1.1   (100.0)"},
        LabelCase{"DoubleScientific", R"({"name": 1.5e16})", 0, "001  1.5e+16"},
        LabelCase{"TwentyDigitWholeNumber", R"({"id": 12345678901234567890})", 0,
                  "001  (12345678901234567890)"},
        LabelCase{"Infinity", R"({"name": Infinity})", 0, "001  Infinity"},
        LabelCase{"True", R"({"name": true, "uuid": "u"})", 0, "001  true   (u)"},
        LabelCase{"Array", R"({"name": [1, "a", null, 2.5]})", 0, R"(001  [1, "a", null, 2.5])"},
        LabelCase{"Object", R"({"id": {"a": 1, "b": [true, {}]}})", 0,
                  R"(001  ({"a": 1, "b": [true, {}]}))"},
        LabelCase{"ContainersStayOnOneLine", R"({"name": ["x\ny", {"k\"": "\t"}]})", 0,
                  R"(001  ["x\ny", {"k\"": "\t"}])"},
        LabelCase{"NestedEmptyContainers", R"({"name": [[], {}]})", 0, "001  [[], {}]"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A cue that is plain text or an array still gets its number, but its content isn't taken for a
// name: neither the text "Intro" nor the element "name" shows up in the label.
TEST(CueLabel, NonObjectCueHasNoNameOrId) {
    EXPECT_EQ(get_cue_label(parse(R"("Intro")").root(), 0), "001  <cue>");
    EXPECT_EQ(get_cue_label(parse(R"(["name"])").root(), 1), "002  <cue>");
}

}  // namespace
}  // namespace blockcaster

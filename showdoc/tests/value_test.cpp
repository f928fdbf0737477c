#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "arena.h"
#include "showdoc/json.h"
#include "showdoc/value.h"

namespace showdoc {
namespace {

// "k" followed by the number.
std::string key(int i) {
    // The digits are made first and the letter is put in front of them, so key(7) gives "k7".
    std::string k = std::to_string(i);
    k.insert(k.begin(), 'k');
    return k;
}

std::vector<std::string> keys_of(const Object& o) {
    std::vector<std::string> keys;
    for (const Member& m : o)
        keys.emplace_back(m.key());
    return keys;
}

// A failed parse is recorded without ending the test, and the caller goes on with a default
// Document, whose root is null. Calling as_object() on that root then throws std::logic_error.
Document parse(std::string_view text) {
    Result<Document> r = parse_json(text);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : Document();
}

TEST(ObjectTest, SetKeepsPlaceOrAppends) {
    Document doc;
    Object& o = doc.root().set_object();
    o.set("b").set_integer(1);
    o.set("a").set_integer(2);
    o.set("c").set_integer(3);
    // "a" exists already, so this replaces its value, even by one of another type, and leaves it
    // in second place between "b" and "c".
    o.set("a").set_string("two");
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(o.find("a")->as_string(), "two");
    EXPECT_EQ(o.find("z"), nullptr);
    EXPECT_TRUE(o.contains("c"));
    EXPECT_FALSE(o.contains("C"));
    // A member that set() has just added is null until a setter is called on it. This check also
    // adds "new" as the fourth member of the text expected below.
    EXPECT_TRUE(o.set("new").is_null());
    EXPECT_EQ(pretty_json(doc.root()),
              "{\n  \"b\": 1,\n  \"a\": \"two\",\n  \"c\": 3,\n  \"new\": null\n}");
}

TEST(ObjectTest, LookupsStayRightWhileABigObjectGrows) {
    // Crosses the size where the object starts to use its index, and grows it several times.
    Document doc;
    Object& o = doc.root().set_object();
    for (int i = 0; i < 5000; ++i) {
        o.set(key(i)).set_integer(i);
        // One lookup that must hit and one that must miss follow each insertion, so an index gone
        // stale while growing shows up at once. For i = 10 they ask for "k5", which is there, and
        // "k11", which comes next.
        ASSERT_NE(o.find(key(i / 2)), nullptr) << i;
        ASSERT_EQ(o.find(key(i + 1)), nullptr) << i;
    }
    // Overwrites k0, k7, k14 and so on up to k4998. These keys exist, so the size must stay at
    // 5000 and no member may change its place.
    for (int i = 0; i < 5000; i += 7)
        o.set(key(i)).set_string("changed");
    ASSERT_EQ(o.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const Value* v = o.find(key(i));
        ASSERT_NE(v, nullptr);
        if (i % 7 == 0)
            EXPECT_EQ(v->as_string(), "changed");
        else
            EXPECT_EQ(v->as_integer(), std::to_string(i));
        EXPECT_EQ(o.at(static_cast<std::size_t>(i)).key(), key(i));
    }
}

TEST(ObjectTest, CopiesAndMovesKeepLookupsWorking) {
    Document doc;
    Object& o = doc.root().set_object();
    for (int i = 0; i < 100; ++i)
        o.set(key(i)).set_integer(i);
    ASSERT_NE(o.find("k50"), nullptr);  // builds the index
    Document copy = doc.clone();
    // Both objects hold "k50" now. The original must still find its own integer 50 after the
    // copy's member became a string.
    copy.root().as_object().set("k50").set_string("copy");
    EXPECT_EQ(o.find("k50")->as_integer(), "50");
    EXPECT_EQ(copy.root().as_object().find("k50")->as_string(), "copy");
    Document moved = std::move(copy);
    Object& m = moved.root().as_object();
    EXPECT_EQ(m.find("k50")->as_string(), "copy");
    // The index must also work for additions after a move. The object holds 100 members at places
    // 0 to 99, so the new one lands at 100.
    m.set("new").set_bool(true);
    EXPECT_EQ(m.at(100).key(), "new");
    EXPECT_TRUE(m.find("new")->as_bool());
    // Replaces the whole root, so the checks below fetch the object from doc.root() again and no
    // longer use o, which refers to the object from before.
    doc.root().assign_copy(moved.root());
    EXPECT_EQ(doc.root().as_object().find("new")->as_bool(), true);
    EXPECT_EQ(doc.root().as_object().size(), 101u);
}

TEST(ObjectTest, RepeatedKeysKeepFirstPlaceAndLastValue) {
    for (int n : {3, 40}) {  // a small object and one searched through a hash table
        std::string text = "{";
        for (int i = 0; i < n; ++i)
            text += "\"" + key(i) + "\": " + std::to_string(i) + ", ";
        // Relies on the ", " that the loop leaves at the end. For n = 3 the text has six members,
        // k0, k1, k2, k1, k0, k1, of which three remain: "zero", "really last" and 2.
        text += R"("k1": "last", "k0": "zero", "k1": "really last"})";
        const Document doc = parse(text);
        const Object& o = doc.root().as_object();
        ASSERT_EQ(o.size(), static_cast<std::size_t>(n)) << n;
        EXPECT_EQ(o.at(0).value.as_string(), "zero");
        EXPECT_EQ(o.at(1).key(), "k1");
        EXPECT_EQ(o.at(1).value.as_string(), "really last");
        EXPECT_EQ(o.at(2).value.as_integer(), "2");
        EXPECT_EQ(o.find("k1")->as_string(), "really last");
    }
}

TEST(ValueTest, SettersReplaceWhateverWasThere) {
    Document doc;
    Value& v = doc.root();
    EXPECT_TRUE(v.is_null());
    // The lowest value has no positive counterpart in a long long, so its digits can't be had by
    // negating it first.
    v.set_integer(LLONG_MIN);
    EXPECT_EQ(v.as_integer(), "-9223372036854775808");
    v.set_integer(0);
    EXPECT_EQ(v.as_integer(), "0");
    // Whole numbers have no negative zero: the sign is dropped here, while the 30 digits further
    // down are kept in full although they don't fit into 64 bits.
    v.set_integer_digits("-0");
    EXPECT_EQ(v.as_integer(), "0");
    v.set_integer_digits("123456789012345678901234567890");
    EXPECT_EQ(pretty_json(v), "123456789012345678901234567890");
    v.set_double(2.5);
    EXPECT_EQ(v.as_double(), 2.5);
    Array& a = v.set_array();
    // The length is passed because a string made from the bare literal would end at the zero byte
    // and hold just "a".
    a.push_back().set_string(std::string("a\0b", 3));
    a.push_back().set_bool(false);
    v.set_string("");
    EXPECT_EQ(v.as_string(), "");
    EXPECT_EQ(v.set_object().size(), 0u);
    v.set_null();
    EXPECT_EQ(pretty_json(v), "null");
}

TEST(ValueTest, RejectsDigitsThatArentAWholeNumber) {
    Document doc;
    doc.root().set_integer(7);
    for (const char* bad : {"", "-", "01", "-01", "+1", "1.0", "1e3", " 1", "١"}) {
        // The digits must be checked before the old value is given up: after each refusal the root
        // still has to be 7. The last entry is a digit outside ASCII, which doesn't count as one.
        EXPECT_THROW(doc.root().set_integer_digits(bad), std::invalid_argument) << bad;
        EXPECT_EQ(doc.root().as_integer(), "7") << bad;
    }
}

TEST(ValueTest, AccessorsOfAnotherTypeThrow) {
    const Document doc = parse(R"([1, "a", null])");
    const Array& a = doc.root().as_array();
    EXPECT_THROW(static_cast<void>(a[0].as_string()), std::logic_error);
    EXPECT_THROW(static_cast<void>(a[1].as_integer()), std::logic_error);
    EXPECT_THROW(static_cast<void>(a[2].as_object()), std::logic_error);
    EXPECT_THROW(static_cast<void>(doc.root().as_object()), std::logic_error);
}

TEST(ValueTest, DeepCopySharesNothing) {
    Document doc = parse(R"({"show":{"patternCue":[{"params":{"a":[1,2]}}]}})");
    Document copy = doc.clone();
    EXPECT_EQ(copy, doc);
    // Replaces an object deep inside the copy by a string. A copy that shared any level on this
    // path would let "gone" appear in the original's text as well.
    copy.root()
        .as_object()
        .find("show")
        ->as_object()
        .find("patternCue")
        ->as_array()[0]
        .as_object()
        .set("params")
        .set_string("gone");
    EXPECT_NE(copy, doc);
    EXPECT_EQ(pretty_json(doc.root()).find("gone"), std::string::npos);
    EXPECT_NE(pretty_json(copy.root()).find("gone"), std::string::npos);
}

TEST(ValueTest, CopiesIntoTheirOwnContainerOrFromTheirOwnAncestors) {
    // Each case copies a part of a document into the same document, where the copy's place and
    // its source overlap: the array that holds the source grows, the object that holds it gets
    // a new member, or the copy replaces a value that contains its source or is contained in it.
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // work on the root they are given.
        void (*change)(Value& root);
        const char* expected;
    };
    const Case cases[] = {
        {"array grows under its element",
         [](Value& root) {
             Array& a = root.as_object().find("list")->as_array();
             // a[0] is looked up anew in each round, so the reference is good when the call
             // starts. What is tested is the growth within push_back_copy, which may move the
             // element it is copying from. One element and three copies make four.
             for (int i = 0; i < 3; ++i)
                 a.push_back_copy(a[0]);
         },
         R"({"list": [{"x": [1]}, {"x": [1]}, {"x": [1]}, {"x": [1]}], "o": {"a": "s"}})"},
        {"object grows under its member",
         [](Value& root) {
             Object& o = root.as_object().find("o")->as_object();
             for (int i = 0; i < 9; ++i)
                 o.set_copy(key(i), *o.find("a"));
         },
         R"({"list": [{"x": [1]}], "o": {"a": "s", "k0": "s", "k1": "s", "k2": "s", "k3": "s",
             "k4": "s", "k5": "s", "k6": "s", "k7": "s", "k8": "s"}})"},
        {"value replaced by its own ancestor",
         [](Value& root) { root.as_object().find("o")->assign_copy(root); },
         R"({"list": [{"x": [1]}], "o": {"list": [{"x": [1]}], "o": {"a": "s"}}})"},
        {"value replaced by its own descendant",
         [](Value& root) { root.assign_copy(root.as_object().at(0).value.as_array()[0]); },
         R"({"x": [1]})"},
        {"member replaced by a copy of itself",
         [](Value& root) { root.as_object().set_copy("o", *root.as_object().find("o")); },
         R"({"list": [{"x": [1]}], "o": {"a": "s"}})"},
    };
    for (const Case& c : cases) {
        Document doc = parse(R"({"list": [{"x": [1]}], "o": {"a": "s"}})");
        // The source has to be read as it was before the change. Where "o" is replaced by the
        // root, the copy inside it still holds the old "o", {"a": "s"}, and doesn't nest without
        // end.
        c.change(doc.root());
        // Comparing documents instead of text lets the expected JSON be spaced and broken freely,
        // though the order of members still counts.
        EXPECT_EQ(doc, parse(c.expected)) << c.name << ": " << pretty_json(doc.root());
    }
}

TEST(ValueTest, CopyOutlivesTheDocumentItCameFrom) {
    Document copy;
    {
        // Strings and keys of the source point into the text it was parsed from.
        std::string text = R"({"name": "Bühne", "cues": [{"k": "v", "n": 12345678901234567890}]})";
        Document source = parse(text);
        // Overwrites the caller's string before anything is copied. The names expected below can
        // come out right only if the source keeps text of its own.
        text.assign(text.size(), 'x');
        copy.root().set_array().push_back_copy(source.root());
        Object& extra = copy.root().as_array().push_back().set_object();
        extra.set_copy("cue", source.root().as_object().find("cues")->as_array()[0]);
    }
    // By now both the source and the string are destroyed, so all that is written here must be
    // held by copy itself.
    EXPECT_EQ(pretty_json(copy.root()),
              "[\n  {\n    \"name\": \"Bühne\",\n    \"cues\": [\n      {\n        \"k\": \"v\",\n"
              "        \"n\": 12345678901234567890\n      }\n    ]\n  },\n  {\n    \"cue\": {\n"
              "      \"k\": \"v\",\n      \"n\": 12345678901234567890\n    }\n  }\n]");
}

TEST(ValueTest, MovingADocumentKeepsReferencesIntoIt) {
    Document doc = parse(R"({"a": {"b": [1, 2]}})");
    Value& b = *doc.root().as_object().find("a")->as_object().find("b");
    Document moved = std::move(doc);
    // b was taken before the move and now belongs to moved. Adding through it must put the new
    // string into memory that moved owns, which the comparison below then sees.
    b.as_array().push_back().set_string("three");
    EXPECT_EQ(moved, parse(R"({"a": {"b": [1, 2, "three"]}})"));
    std::vector<Document> many;
    many.push_back(std::move(moved));
    // many[0] is the document b lies in, and it is moved again whenever the vector grows. b has to
    // stay readable as the source through all twenty rounds; places 1 to 20 hold equal copies.
    for (int i = 0; i < 20; ++i)
        many.push_back(Document::copy_of(b));  // the vector moves the documents as it grows
    EXPECT_EQ(pretty_json(b), "[\n  1,\n  2,\n  \"three\"\n]");
    EXPECT_EQ(many.back(), many[1]);
}

// Big arrays and small values interleaved, so that a document takes blocks of many sizes, some
// for one array alone: every value keeps what was put into it, in the document and in its copy.
TEST(ValueTest, BigAndSmallValuesShareADocument) {
    Document doc;
    Array& lists = doc.root().set_array();
    // Each size adds two elements to the outer array, a string at 2 * k and its list at 2 * k + 1,
    // so seven sizes make 14 elements.
    const std::size_t sizes[] = {3, 70'000, 10, 300'000, 1, 150'000, 5};
    for (const std::size_t size : sizes) {
        lists.push_back().set_string("before " + std::to_string(size));
        // This reference is used only until the next push_back on lists, which may move the
        // elements of the outer array.
        Array& list = lists.push_back().set_array();
        list.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            if (i % 1000 == 0)
                list.push_back().set_string("text " + std::to_string(i));
            else
                list.push_back().set_integer(static_cast<long long>(i));
        }
    }
    const Document copy = doc.clone();
    // The cast gives both pointers the type const Document*; a braced list of two different types
    // has none that could be deduced for the loop.
    for (const Document* d : {static_cast<const Document*>(&doc), &copy}) {
        const Array& all = d->root().as_array();
        ASSERT_EQ(all.size(), 2 * std::size(sizes));
        for (std::size_t k = 0; k < std::size(sizes); ++k) {
            EXPECT_EQ(all[2 * k].as_string(), "before " + std::to_string(sizes[k]));
            const Array& list = all[2 * k + 1].as_array();
            ASSERT_EQ(list.size(), sizes[k]);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i % 1000 == 0)
                    ASSERT_EQ(list[i].as_string(), "text " + std::to_string(i));
                else
                    ASSERT_EQ(list[i].as_integer(), std::to_string(i));
            }
        }
    }
}

// Threads copy cues and blocks out of one shared document at once, each into documents of its
// own, and the whole document too (big enough for memory straight from the system). Under the
// sanitizers this shows that copying only reads its source.
TEST(ValueTest, ThreadsCopyFromOneSharedDocumentAtOnce) {
    std::string text = R"({"show": {"patternCue": [)";
    for (int i = 0; i < 1000; ++i) {
        text += i == 0 ? "" : ",";
        // Cue 0 becomes {"name": "Cue 0", "params": {"level": 0, "keys": {"k0": [0], ...}}}. The
        // block is thus the member at place 1, which the code below relies on.
        text += R"({"name": "Cue )" + std::to_string(i) + R"(", "params": {"level": )" +
                std::to_string(i) + R"(, "keys": {)";
        for (int k = 0; k < 20; ++k)  // big enough for an index, were a lookup made
            text += (k == 0 ? "\"" : ", \"") + key(k) + "\": [" + std::to_string(k) + "]";
        text += "}}}";
    }
    text += "]}}";
    const Document shared = parse(text);
    // Reached by place and not by key, so that no lookup builds an index in the shared document
    // before the threads start.
    const Array& cues = shared.root().as_object().at(0).value.as_object().at(0).value.as_array();
    // What each thread's copy of a cue with its block added again should be written as.
    std::vector<std::string> expected;
    for (const Value& cue : cues) {
        Document one = Document::copy_of(cue);
        one.root().as_object().set_copy("again", cue.as_object().at(1).value);
        expected.push_back(pretty_json(one.root()));
    }

    constexpr int kThreads = 4;
    // Each thread counts in an element of its own, so no lock is needed. The counts are read only
    // after the threads are joined.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are already
        // running. The rest is captured by reference and outlives the threads, as they are joined
        // in this function.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                const Document whole = Document::copy_of(shared.root());
                if (!(whole == shared))
                    ++mismatches[t];
                Document mine;
                Array& list = mine.root().set_array();
                for (const Value& cue : cues) {
                    Value& copy = list.push_back_copy(cue);
                    // The block goes through a document of its own that is gone at the end of each
                    // round, so the cue it is added to must not keep pointers into it.
                    const Document block = Document::copy_of(cue.as_object().at(1).value);
                    copy.as_object().set_copy("again", block.root());
                }
                for (std::size_t i = 0; i < cues.size(); ++i) {
                    if (pretty_json(list[i]) != expected[i])
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

#if defined(SHOWDOC_ASAN)
// Memory a document gave back is poisoned for AddressSanitizer, also where it is kept for the
// next document: a value used after its document is gone is reported, not read quietly.
TEST(ValueDeathTest, ValueUsedAfterItsDocumentIsGoneIsReported) {
    // This style runs the test program anew for the child process, which is more dependable than a
    // bare fork when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::size_t size : {std::size_t{10}, std::size_t{200'000}}) {  // heap and system
        // The statement must end the child process with "AddressSanitizer" in its error output.
        // kept points to the last element of an array whose document is destroyed at the inner
        // brace, so the read after it has to be reported.
        EXPECT_DEATH(
            {
                const Value* kept = nullptr;
                {
                    Document doc;
                    Array& a = doc.root().set_array();
                    a.reserve(size);
                    for (std::size_t i = 0; i < size; ++i)
                        a.push_back().set_integer(7);
                    kept = &a[size - 1];
                }
                static_cast<void>(kept->is_integer());
            },
            "AddressSanitizer")
            << size;
    }
}
#endif

TEST(ValueTest, EqualityComparesTypesOrderAndDoublesAsWritten) {
    // A whole number and a double are different values even when they are numerically equal. NaN
    // equals itself and the two zeros differ, both unlike the == of doubles.
    EXPECT_NE(parse("1"), parse("1.0"));
    EXPECT_EQ(parse("NaN"), parse("NaN"));
    EXPECT_NE(parse("0.0"), parse("-0.0"));
    EXPECT_NE(parse(R"({"a":1,"b":2})"), parse(R"({"b":2,"a":1})"));
    EXPECT_EQ(parse(R"({"a":[1,{}]})"), parse(R"({ "a" : [ 1 , { } ] })"));
    EXPECT_NE(parse("[1, 2]"), parse("[1]"));
    EXPECT_NE(parse(R"(["a"])"), parse(R"(["b"])"));
    EXPECT_NE(parse(R"({"a": 1})"), parse(R"({"b": 1})"));
}

// A tree of the given depth built by hand: objects {"k": ...} or arrays [..., 2], around a 1.
Document nested(std::size_t depth, bool objects) {
    Document doc;
    // v points to the innermost value so far and moves down one level per round. A depth of 2
    // gives {"k": {"k": 1}} or [[1, 2], 2].
    Value* v = &doc.root();
    for (std::size_t i = 0; i < depth; ++i) {
        if (objects) {
            v = &v->set_object().set("k");
        } else {
            Array& a = v->set_array();
            // Room for both elements is made first, because v keeps pointing to the first one
            // while the second is added. Growing in between could move it and leave v dangling.
            a.reserve(2);
            v = &a.push_back();
            a.push_back().set_integer(2);
        }
    }
    v->set_integer(1);
    return doc;
}

TEST(ValueTest, VeryDeepTreesCopyCompareAndDestroyWithoutOverflow) {
    for (bool objects : {false, true}) {
        // At 300,000 levels a function calling itself once per level would run out of stack.
        // Copying, comparing, assigning and destroying are each put to this, for objects and for
        // arrays.
        Document doc = nested(300'000, objects);
        Document copy = doc.clone();
        EXPECT_TRUE(copy == doc);
        Document assigned;
        assigned.root().assign_copy(copy.root());
        EXPECT_TRUE(assigned == doc);
        // copy, assigned and doc are destroyed here.
    }
}

struct TruthCase {
    const char* json;
    bool truthy;
};

class Truthiness : public ::testing::TestWithParam<TruthCase> {};

TEST_P(Truthiness, FollowsTheBroadSense) {
    // Parsed here and not through parse(), so that a failure ends the test instead of judging the
    // null root of a default document.
    const Result<Document> r = parse_json(GetParam().json);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(is_truthy(r->root()), GetParam().truthy) << GetParam().json;
}

// Containers and strings count by being empty or not, whatever they hold: [0] and " " are true
// although 0 is false. NaN is true, and zeros of either sign are false.
INSTANTIATE_TEST_SUITE_P(
    Cases, Truthiness,
    ::testing::Values(TruthCase{"null", false}, TruthCase{"false", false}, TruthCase{"true", true},
                      TruthCase{"0", false}, TruthCase{"-0", false}, TruthCase{"7", true},
                      TruthCase{"-12345678901234567890", true}, TruthCase{"0.0", false},
                      TruthCase{"-0.0", false}, TruthCase{"0.5", true}, TruthCase{"NaN", true},
                      TruthCase{"-Infinity", true}, TruthCase{"\"\"", false},
                      TruthCase{"\" \"", true}, TruthCase{"[]", false}, TruthCase{"[0]", true},
                      TruthCase{"{}", false}, TruthCase{"{\"a\":null}", true}));

// --- Packed arrays -----------------------------------------------------------------------------

bool is_packed(const Array& a) {
    return detail::Access::packed(a) != nullptr;
}

struct PackedCase {
    const char* name;
    const char* json;
    bool packed;          // whether the reader keeps the array packed
    const char* written;  // display_text of it
};

class PackedArrays : public ::testing::TestWithParam<PackedCase> {};

// A packed array is written, copied and compared as it is, and unpacked into the same values on
// the first look at its elements.
TEST_P(PackedArrays, BehaveAsTheirValues) {
    const PackedCase& c = GetParam();
    const Document read = parse(c.json);
    ASSERT_TRUE(read.root().is_array());
    EXPECT_EQ(is_packed(read.root().as_array()), c.packed);
    EXPECT_EQ(display_text(read.root()), c.written);

    const Document copy = Document::copy_of(read.root());
    EXPECT_EQ(is_packed(copy.root().as_array()), c.packed);
    EXPECT_EQ(display_text(copy.root()), c.written);
    EXPECT_TRUE(copy == read);

    Document unpacked = parse(c.json);
    Array& elements = unpacked.root().as_array();
    const Value* first = elements.begin();
    EXPECT_FALSE(is_packed(elements));
    EXPECT_EQ(first, &elements[0]);  // unpacked once: references stay
    EXPECT_EQ(display_text(unpacked.root()), c.written);
    EXPECT_TRUE(unpacked == read);
    EXPECT_TRUE(read == unpacked);
    EXPECT_TRUE(is_packed(read.root().as_array()) == c.packed);  // comparing unpacked nothing
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackedArrays,
    ::testing::Values(
        PackedCase{"zeros", "[0,0,0]", true, "[0, 0, 0]"},
        PackedCase{"negative_zero", "[-0, 0]", true, "[0, 0]"},
        PackedCase{"nine_digits", "[999999999, -999999999, 100000000]", true,
                   "[999999999, -999999999, 100000000]"},
        PackedCase{"literals", "[true, false, null, 7, -7]", true, "[true, false, null, 7, -7]"},
        PackedCase{"ten_digits_first", "[1000000000, 1]", false, "[1000000000, 1]"},
        PackedCase{"ten_digits_later", "[1, -2147483648, 2]", false, "[1, -2147483648, 2]"},
        PackedCase{"then_big_number", "[1, 12345678901234567890]", false,
                   "[1, 12345678901234567890]"},
        PackedCase{"then_double", "[1, 2.5, 0]", false, "[1, 2.5, 0]"},
        PackedCase{"then_string", "[null, \"a\"]", false, "[null, \"a\"]"},
        PackedCase{"then_array", "[1, [2, 3], 4]", false, "[1, [2, 3], 4]"},
        PackedCase{"then_object", "[false, {\"a\": 1}]", false, "[false, {\"a\": 1}]"},
        PackedCase{"then_literals", "[1, NaN, -Infinity, Infinity]", false,
                   "[1, NaN, -Infinity, Infinity]"},
        PackedCase{"nested_packed", "[[1], [true, 2]]", false, "[[1], [true, 2]]"},
        PackedCase{"white_space", "[ 1 ,\n  2\t,\r\n3 ]", true, "[1, 2, 3]"},
        PackedCase{"first_exponent", "[2E0, 1]", false, "[2.0, 1]"},
        PackedCase{"then_exponent", "[1, 5e1]", false, "[1, 50.0]"},
        PackedCase{"then_fraction", "[-7, -0.5]", false, "[-7, -0.5]"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PackedArrayTest, NestedArraysOfSmallValuesArePackedInAnyContainer) {
    const Document doc = parse(R"({"a": [1, 2], "b": [[3], [4, null]], "c": [[], [5.5]]})");
    const Object& o = doc.root().as_object();
    EXPECT_TRUE(is_packed(o.at(0).value.as_array()));
    EXPECT_TRUE(is_packed(o.at(1).value.as_array()[0].as_array()));
    EXPECT_FALSE(is_packed(o.at(2).value.as_array()[1].as_array()));
    EXPECT_EQ(pretty_json(doc.root()),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": [\n    [\n      3\n    ],\n    [\n"
              "      4,\n      null\n    ]\n  ],\n  \"c\": [\n    [],\n    [\n      5.5\n    ]\n"
              "  ]\n}");
}

TEST(PackedArrayTest, LongArraysAreWrittenWholeAcrossTheWritersBuffer) {
    std::string text = "[";
    std::string lines = "[";
    std::string line = "[";
    for (int i = 0; i < 50000; ++i) {
        const std::string n = std::to_string(i % 3 == 0 ? -123456789 + i : i);
        text += (i == 0 ? "" : ",") + n;
        lines += (i == 0 ? "\n    " : ",\n    ") + n;
        line += (i == 0 ? "" : ", ") + n;
    }
    text += "]";
    lines += "\n  ]";
    line += "]";
    const Document doc = parse("{\"a\": " + text + "}");
    ASSERT_TRUE(is_packed(doc.root().as_object().at(0).value.as_array()));
    EXPECT_EQ(pretty_json(doc.root()), "{\n  \"a\": " + lines + "\n}");
    EXPECT_EQ(display_text(doc.root().as_object().at(0).value), line);
}

TEST(PackedArrayTest, ChangesUnpackFirst) {
    Document doc = parse("[1, 2, 3]");
    Array& a = doc.root().as_array();
    ASSERT_TRUE(is_packed(a));
    a.push_back().set_string("four");
    EXPECT_EQ(display_text(doc.root()), "[1, 2, 3, \"four\"]");

    Document other = parse("[true, 20]");
    Array& b = other.root().as_array();
    b.push_back_copy(b[1]);
    b[0].set_integer(-5);
    b.reserve(10);
    EXPECT_EQ(display_text(other.root()), "[-5, 20, 20]");
    EXPECT_EQ(b[1].as_integer(), "20");

    // A packed array copied into an array of another document, then changed there only.
    Document target;
    Array& list = target.root().set_array();
    const Document source = parse("[7, null]");
    Value& copy = list.push_back_copy(source.root());
    copy.as_array()[0].set_bool(false);
    EXPECT_EQ(display_text(target.root()), "[[false, null]]");
    EXPECT_EQ(display_text(source.root()), "[7, null]");
    EXPECT_TRUE(is_packed(source.root().as_array()));
}

TEST(PackedArrayTest, EqualityComparesElementByElement) {
    const char* const kDiffering[][2] = {{"[1, 2, 3]", "[1, 2, 4]"},
                                         {"[1, 2, 3]", "[1, 2]"},
                                         {"[1, 2, 3]", "[1, 2, \"3\"]"},
                                         {"[true]", "[1]"},
                                         {"[null]", "[false]"},
                                         {"[0]", "[0.0]"},
                                         {"[true]", "[false]"},
                                         {"[-1]", "[1]"},
                                         {"[5]", "[[5]]"},
                                         {"[999999999]", "[99999999]"}};
    for (const auto& pair : kDiffering) {
        const Document a = parse(pair[0]);
        const Document b = parse(pair[1]);
        Document b_unpacked = parse(pair[1]);
        static_cast<void>(b_unpacked.root().as_array().begin());
        EXPECT_FALSE(a == b) << pair[0] << " " << pair[1];
        EXPECT_FALSE(a == b_unpacked) << pair[0] << " " << pair[1];
        EXPECT_FALSE(b_unpacked == a) << pair[0] << " " << pair[1];
    }
}

}  // namespace
}  // namespace showdoc

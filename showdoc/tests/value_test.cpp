#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "showdoc/json.h"
#include "showdoc/value.h"

namespace showdoc {
namespace {

// "k" followed by the number.
std::string key(int i) {
    std::string k = std::to_string(i);
    k.insert(k.begin(), 'k');
    return k;
}

std::vector<std::string> keys_of(const Object& o) {
    std::vector<std::string> keys;
    for (const auto& m : o)
        keys.push_back(m.first);
    return keys;
}

TEST(ObjectTest, SetKeepsPlaceOrAppends) {
    Object o;
    o.set("b", 1);
    o.set("a", 2);
    o.set("c", 3);
    o.set("a", "two");
    EXPECT_EQ(keys_of(o), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(o.find("a")->as_string(), "two");
    EXPECT_EQ(o.find("z"), nullptr);
    EXPECT_TRUE(o.contains("c"));
    EXPECT_FALSE(o.contains("C"));
}

TEST(ObjectTest, LookupsStayRightWhileABigObjectGrows) {
    // Crosses the size where the object starts to use its index, and grows it several times.
    Object o;
    for (int i = 0; i < 5000; ++i) {
        o.set(key(i), i);
        ASSERT_NE(o.find(key(i / 2)), nullptr) << i;
        ASSERT_EQ(o.find(key(i + 1)), nullptr) << i;
    }
    for (int i = 0; i < 5000; i += 7)
        o.set(key(i), "changed");
    ASSERT_EQ(o.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const Value* v = o.find(key(i));
        ASSERT_NE(v, nullptr);
        if (i % 7 == 0)
            EXPECT_EQ(v->as_string(), "changed");
        else
            EXPECT_EQ(v->as_integer().digits, std::to_string(i));
        EXPECT_EQ(o.at(static_cast<std::size_t>(i)).first, key(i));
    }
}

TEST(ObjectTest, CopiesAndMovesKeepLookupsWorking) {
    Object o;
    for (int i = 0; i < 100; ++i)
        o.set(key(i), i);
    ASSERT_NE(o.find("k50"), nullptr);  // builds the index
    Object copy = o;
    copy.set("k50", "copy");
    EXPECT_EQ(o.find("k50")->as_integer().digits, "50");
    EXPECT_EQ(copy.find("k50")->as_string(), "copy");
    Object moved = std::move(copy);
    EXPECT_EQ(moved.find("k50")->as_string(), "copy");
    moved.set("new", true);
    EXPECT_EQ(moved.at(100).first, "new");
    EXPECT_TRUE(moved.find("new")->as_bool());
    o = moved;
    EXPECT_EQ(o.find("new")->as_bool(), true);
    EXPECT_EQ(o.size(), 101u);
}

TEST(ObjectTest, BuiltFromMembersKeepsFirstPlaceAndLastValue) {
    for (int n : {3, 40}) {  // a small object and one searched through a hash table
        std::vector<Object::Member> members;
        for (int i = 0; i < n; ++i)
            members.emplace_back(key(i), i);
        members.emplace_back("k1", "last");
        members.emplace_back("k0", "zero");
        members.emplace_back("k1", "really last");
        const Object o(std::move(members));
        ASSERT_EQ(o.size(), static_cast<std::size_t>(n)) << n;
        EXPECT_EQ(o.at(0).second.as_string(), "zero");
        EXPECT_EQ(o.at(1).first, "k1");
        EXPECT_EQ(o.at(1).second.as_string(), "really last");
        EXPECT_EQ(o.at(2).second.as_integer().digits, "2");
        EXPECT_EQ(o.find("k1")->as_string(), "really last");
    }
}

TEST(ValueTest, DeepCopySharesNothing) {
    ReadResult r = parse_json(R"({"show":{"patternCue":[{"params":{"a":[1,2]}}]}})");
    ASSERT_TRUE(r.ok) << r.error;
    Value copy = deep_copy(r.value);
    EXPECT_EQ(copy, r.value);
    copy.as_object()
        .find("show")
        ->as_object()
        .find("patternCue")
        ->as_array()[0]
        .as_object()
        .set("params", "gone");
    EXPECT_NE(copy, r.value);
    EXPECT_EQ(pretty_json(r.value).find("gone"), std::string::npos);
    EXPECT_NE(pretty_json(copy).find("gone"), std::string::npos);
}

TEST(ValueTest, EqualityComparesTypesOrderAndDoublesAsWritten) {
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()),
              Value(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_NE(Value(0.0), Value(-0.0));
    EXPECT_NE(parse_json(R"({"a":1,"b":2})").value, parse_json(R"({"b":2,"a":1})").value);
    EXPECT_EQ(parse_json(R"({"a":[1,{}]})").value, parse_json(R"({ "a" : [ 1 , { } ] })").value);
    EXPECT_NE(Value(Array{1, 2}), Value(Array{1}));
}

Value nested(std::size_t depth, bool objects) {
    Value v = 1;
    for (std::size_t i = 0; i < depth; ++i) {
        if (objects) {
            Object o;
            o.set("k", std::move(v));
            v = Value(std::move(o));
        } else {
            Array a;
            a.push_back(std::move(v));
            a.push_back(2);
            v = Value(std::move(a));
        }
    }
    return v;
}

TEST(ValueTest, VeryDeepTreesCopyCompareAndDestroyWithoutOverflow) {
    for (bool objects : {false, true}) {
        Value v = nested(300'000, objects);
        Value copy = deep_copy(v);
        EXPECT_TRUE(copy == v);
        Value assigned;
        assigned = copy;
        EXPECT_TRUE(assigned == v);
        // copy, assigned and v are destroyed here.
    }
}

struct TruthCase {
    const char* json;
    bool truthy;
};

class Truthiness : public ::testing::TestWithParam<TruthCase> {};

TEST_P(Truthiness, FollowsTheBroadSense) {
    const ReadResult r = parse_json(GetParam().json);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(is_truthy(r.value), GetParam().truthy) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Truthiness,
    ::testing::Values(TruthCase{"null", false}, TruthCase{"false", false}, TruthCase{"true", true},
                      TruthCase{"0", false}, TruthCase{"-0", false}, TruthCase{"7", true},
                      TruthCase{"-12345678901234567890", true}, TruthCase{"0.0", false},
                      TruthCase{"-0.0", false}, TruthCase{"0.5", true}, TruthCase{"NaN", true},
                      TruthCase{"-Infinity", true}, TruthCase{"\"\"", false},
                      TruthCase{"\" \"", true}, TruthCase{"[]", false}, TruthCase{"[0]", true},
                      TruthCase{"{}", false}, TruthCase{"{\"a\":null}", true}));

}  // namespace
}  // namespace showdoc

// The in-memory model of a show document: an ordered JSON tree whose whole numbers keep
// every digit and whose objects keep their members in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace showdoc {

class Value;

using Array = std::vector<Value>;

// A whole number of any length, kept as its canonical decimal text: an optional '-' and digits
// without leading zeros ("0" for zero; "-0" is normalised to "0").
struct Integer {
    std::string digits;
    friend bool operator==(const Integer&, const Integer&) = default;
};

// Ordered members with unique keys. Setting an existing key keeps the member's place; a new key
// is appended. Lookups stay fast for objects with many members: a big object builds a hash index
// on its first lookup (so even const lookups change private state: one thread at a time).
class Object {
  public:
    using Member = std::pair<std::string, Value>;
    using iterator = std::vector<Member>::iterator;
    using const_iterator = std::vector<Member>::const_iterator;

    Object();
    // Builds an object from members in order; a key that occurs more than once keeps the place of
    // its first occurrence and takes the value of its last.
    explicit Object(std::vector<Member> members);
    Object(const Object& other);
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object();

    std::size_t size() const { return members_.size(); }
    void reserve(std::size_t n);
    bool empty() const { return members_.empty(); }

    Value* find(std::string_view key);
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Sets key to value: in place when the key exists, appended otherwise. Returns the stored
    // value.
    Value& set(std::string_view key, Value value);

    // Members may be changed through the iterators and at(), but not their keys: use set().

    iterator begin() { return members_.begin(); }
    iterator end() { return members_.end(); }
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }
    const Member& at(std::size_t i) const { return members_[i]; }
    Member& at(std::size_t i) { return members_[i]; }

    friend bool operator==(const Object& a, const Object& b);

  private:
    friend struct ObjectAccess;
    struct Index;
    void rebuild_index() const;
    std::vector<Member> members_;
    mutable std::unique_ptr<Index> index_;
};

// Appends a member without looking for an existing key; for code that knows the key is new.
struct ObjectAccess {
    static Value& append(Object& object, std::string_view key, Value value);
};

class Value {
  public:
    // The enumerators share their names with the types above; GCC's -Wshadow counts that.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(Integer{std::to_string(i)}) {}
    Value(long i) : v_(Integer{std::to_string(i)}) {}
    Value(long long i) : v_(Integer{std::to_string(i)}) {}
    Value(unsigned i) : v_(Integer{std::to_string(i)}) {}
    Value(unsigned long i) : v_(Integer{std::to_string(i)}) {}
    Value(unsigned long long i) : v_(Integer{std::to_string(i)}) {}
    Value(Integer i) : v_(std::move(i)) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Object o) : v_(std::move(o)) {}

    Value(const Value&);  // copies are deep
    Value(Value&&) noexcept = default;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    Type type() const {
        return static_cast<Type>(v_.index());
    }
    bool is_null() const {
        return type() == Type::Null;
    }
    bool is_bool() const {
        return type() == Type::Bool;
    }
    bool is_integer() const {
        return type() == Type::Integer;
    }
    bool is_double() const {
        return type() == Type::Double;
    }
    bool is_number() const {
        return is_integer() || is_double();
    }
    bool is_string() const {
        return type() == Type::String;
    }
    bool is_array() const {
        return type() == Type::Array;
    }
    bool is_object() const {
        return type() == Type::Object;
    }

    // Accessors; calling one for the wrong type is a programming error (std::bad_variant_access).
    bool as_bool() const {
        return std::get<bool>(v_);
    }
    const Integer& as_integer() const {
        return std::get<Integer>(v_);
    }
    double as_double() const {
        return std::get<double>(v_);
    }
    const std::string& as_string() const {
        return std::get<std::string>(v_);
    }
    std::string& as_string() {
        return std::get<std::string>(v_);
    }
    const Array& as_array() const {
        return std::get<Array>(v_);
    }
    Array& as_array() {
        return std::get<Array>(v_);
    }
    const Object& as_object() const {
        return std::get<Object>(v_);
    }
    Object& as_object() {
        return std::get<Object>(v_);
    }

    // Equal when of the same type and content, members in the same order; NaN equals NaN and
    // -0.0 differs from 0.0 (values are equal when they would be written the same).
    friend bool operator==(const Value& a, const Value& b);

  private:
    std::variant<std::nullptr_t, bool, Integer, double, std::string, Array, Object> v_;
};

// A deep copy of a value: the copy shares no node with the original.
Value deep_copy(const Value& value);

// True when a value is present and not empty in the broad sense: not null, not false, not zero
// (whole or floating; NaN counts as not zero), not an empty string, array or object.
bool is_truthy(const Value& value);

}  // namespace showdoc

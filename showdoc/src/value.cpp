#include "showdoc/value.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

namespace showdoc {

// ---------------------------------------------------------------------------------------------
// Object index: an open-addressing hash table of member positions. It stores positions rather
// than keys, so it stays valid when the member vector moves its strings around.

namespace {

// Objects up to this size are searched member by member; bigger ones get an index.
constexpr std::size_t kLinearLimit = 8;

std::size_t hash_key(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

struct Object::Index {
    std::vector<std::uint32_t> slots;  // member position + 1; 0 is an empty slot
    std::size_t mask = 0;

    void build(const std::vector<Member>& members) {
        std::size_t capacity = 16;
        while (capacity < members.size() * 2)
            capacity *= 2;
        slots.assign(capacity, 0);
        mask = capacity - 1;
        for (std::size_t i = 0; i < members.size(); ++i)
            place(members[i].first, i);
    }

    void place(std::string_view key, std::size_t position) {
        std::size_t slot = hash_key(key) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(position + 1);
    }

    // Position of key in members, or npos.
    std::size_t lookup(const std::vector<Member>& members, std::string_view key) const {
        std::size_t slot = hash_key(key) & mask;
        while (slots[slot] != 0) {
            const std::size_t position = slots[slot] - 1;
            if (members[position].first == key)
                return position;
            slot = (slot + 1) & mask;
        }
        return std::string_view::npos;
    }

    // Records a member just appended at position; grows the table when it gets half full.
    void added(const std::vector<Member>& members, std::size_t position) {
        if ((position + 1) * 2 > slots.size())
            build(members);
        else
            place(members[position].first, position);
    }
};

Object::Object() = default;

Object::Object(const Object& other) : members_(other.members_) {}

Object::Object(Object&& other) noexcept
    : members_(std::move(other.members_)), index_(std::move(other.index_)) {
    other.members_.clear();
}

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        Object copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        // Take the members out first: other may live inside one of this object's members.
        std::vector<Member> taken = std::move(other.members_);
        std::unique_ptr<Index> taken_index = std::move(other.index_);
        other.members_.clear();
        members_.swap(taken);
        index_ = std::move(taken_index);
    }
    return *this;
}

Object::~Object() = default;

Object::Object(std::vector<Member> members) : members_(std::move(members)) {
    const std::size_t n = members_.size();
    if (n < 2)
        return;
    // Positions of the members that stay; a repeated key hands its value to the first place.
    std::size_t kept = 0;
    if (n <= kLinearLimit * 2) {
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t found = kept;
            for (std::size_t j = 0; j < kept; ++j) {
                if (members_[j].first == members_[i].first) {
                    found = j;
                    break;
                }
            }
            if (found < kept) {
                members_[found].second = std::move(members_[i].second);
            } else {
                if (kept != i)
                    members_[kept] = std::move(members_[i]);
                ++kept;
            }
        }
    } else {
        Index seen;
        std::size_t capacity = 16;
        while (capacity < n * 2)
            capacity *= 2;
        seen.slots.assign(capacity, 0);
        seen.mask = capacity - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t found = seen.lookup(members_, members_[i].first);
            if (found != std::string_view::npos) {
                members_[found].second = std::move(members_[i].second);
            } else {
                if (kept != i)
                    members_[kept] = std::move(members_[i]);
                seen.place(members_[kept].first, kept);
                ++kept;
            }
        }
    }
    if (kept != n)
        members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(kept), members_.end());
}

void Object::reserve(std::size_t n) {
    members_.reserve(n);
}

Value& ObjectAccess::append(Object& object, std::string_view key, Value value) {
    object.index_.reset();
    object.members_.emplace_back(std::string(key), std::move(value));
    return object.members_.back().second;
}

void Object::rebuild_index() const {
    if (!index_)
        index_ = std::make_unique<Index>();
    index_->build(members_);
}

Value* Object::find(std::string_view key) {
    return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

const Value* Object::find(std::string_view key) const {
    if (members_.size() <= kLinearLimit) {
        for (const auto& m : members_) {
            if (m.first == key)
                return &m.second;
        }
        return nullptr;
    }
    if (!index_)
        rebuild_index();
    const std::size_t position = index_->lookup(members_, key);
    return position == std::string_view::npos ? nullptr : &members_[position].second;
}

Value& Object::set(std::string_view key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    members_.emplace_back(std::string(key), std::move(value));
    if (index_)
        index_->added(members_, members_.size() - 1);
    return members_.back().second;
}

// ---------------------------------------------------------------------------------------------
// Deep trees: copies and destruction recurse while the tree is shallow and switch to loops with
// their own stack below a fixed depth, so that no document can exhaust the thread's stack.

namespace {

constexpr int kRecursionLimit = 64;
thread_local int copy_depth = 0;
thread_local int destroy_depth = 0;

bool is_container(const Value& v) {
    return v.is_array() || v.is_object();
}

bool has_elements(const Value& v) {
    return (v.is_array() && !v.as_array().empty()) || (v.is_object() && !v.as_object().empty());
}

// A value of the same type as source: scalars copied, containers empty but with room for the
// source's elements.
Value shell_of(const Value& source) {
    if (source.is_array()) {
        Array a;
        a.reserve(source.as_array().size());
        return Value(std::move(a));
    }
    if (source.is_object()) {
        Object o;
        o.reserve(source.as_object().size());
        return Value(std::move(o));
    }
    return source;  // a scalar: no recursion
}

// Fills target (a shell of source) with copies of source's elements, without recursion.
void copy_into(Value& target, const Value& source) {
    struct Pending {
        Value* target;
        const Value* source;
    };
    std::vector<Pending> stack{{&target, &source}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // Every shell below is created before its own elements, and the containers were given
        // their full capacity up front, so the addresses taken here stay valid.
        if (p.source->is_array()) {
            Array& out = p.target->as_array();
            for (const Value& element : p.source->as_array()) {
                out.push_back(shell_of(element));
                if (is_container(element))
                    stack.push_back({&out.back(), &element});
            }
        } else if (p.source->is_object()) {
            Object& out = p.target->as_object();
            for (const auto& [key, element] : p.source->as_object()) {
                Value& stored = ObjectAccess::append(out, key, shell_of(element));
                if (is_container(element))
                    stack.push_back({&stored, &element});
            }
        }
    }
}

// Moves the non-empty containers among v's elements onto pending.
void take_nested(Value& v, std::vector<Value>& pending) {
    if (v.is_array()) {
        for (Value& element : v.as_array()) {
            if (has_elements(element))
                pending.push_back(std::move(element));
        }
    } else if (v.is_object()) {
        for (auto& member : v.as_object()) {
            if (has_elements(member.second))
                pending.push_back(std::move(member.second));
        }
    }
}

}  // namespace

Value::Value(const Value& other) {
    if (!is_container(other)) {
        v_ = other.v_;
        return;
    }
    if (copy_depth < kRecursionLimit) {
        ++copy_depth;
        struct Leave {
            ~Leave() { --copy_depth; }
        } leave;
        v_ = other.v_;
        return;
    }
    *this = shell_of(other);
    copy_into(*this, other);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() {
    if (!is_container(*this))
        return;
    if (destroy_depth < kRecursionLimit) {
        ++destroy_depth;
        v_.emplace<std::nullptr_t>();
        --destroy_depth;
        return;
    }
    std::vector<Value> pending;
    take_nested(*this, pending);
    while (!pending.empty()) {
        Value v = std::move(pending.back());
        pending.pop_back();
        take_nested(v, pending);
    }
}

Value deep_copy(const Value& value) {
    return Value(value);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Doubles are equal when they would be written the same: NaN equals NaN, -0.0 differs from 0.0.
bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> stack{{&a, &b}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x->type() != y->type())
            return false;
        switch (x->type()) {
            case Value::Type::Null:
                break;
            case Value::Type::Bool:
                if (x->as_bool() != y->as_bool())
                    return false;
                break;
            case Value::Type::Integer:
                if (x->as_integer() != y->as_integer())
                    return false;
                break;
            case Value::Type::Double:
                if (!same_double(x->as_double(), y->as_double()))
                    return false;
                break;
            case Value::Type::String:
                if (x->as_string() != y->as_string())
                    return false;
                break;
            case Value::Type::Array: {
                const Array& xa = x->as_array();
                const Array& ya = y->as_array();
                if (xa.size() != ya.size())
                    return false;
                for (std::size_t i = 0; i < xa.size(); ++i)
                    stack.emplace_back(&xa[i], &ya[i]);
                break;
            }
            case Value::Type::Object: {
                const Object& xo = x->as_object();
                const Object& yo = y->as_object();
                if (xo.size() != yo.size())
                    return false;
                for (std::size_t i = 0; i < xo.size(); ++i) {
                    if (xo.at(i).first != yo.at(i).first)
                        return false;
                    stack.emplace_back(&xo.at(i).second, &yo.at(i).second);
                }
                break;
            }
        }
    }
    return true;
}

bool operator==(const Object& a, const Object& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.at(i).first != b.at(i).first || !(a.at(i).second == b.at(i).second))
            return false;
    }
    return true;
}

bool is_truthy(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return false;
        case Value::Type::Bool:
            return value.as_bool();
        case Value::Type::Integer:
            return value.as_integer().digits != "0";
        case Value::Type::Double:
            return value.as_double() != 0.0;  // NaN compares unequal to zero: truthy
        case Value::Type::String:
            return !value.as_string().empty();
        case Value::Type::Array:
            return !value.as_array().empty();
        case Value::Type::Object:
            return !value.as_object().empty();
    }
    return false;
}

}  // namespace showdoc

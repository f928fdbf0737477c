/*
 * Implements values, arrays, objects and documents whose texts and containers are allocated from
 * an arena. A value's bits combine its type, its arena's number and a text size, so the setters
 * read the arena from the old bits and write that number into the new ones. Arrays may hold packed
 * 32-bit elements until something needs real values, and objects gain a hash index once they are
 * big and looked up. Growing a container moves its elements to new storage, so references to them
 * must not be kept across an append. Copying and comparing work through explicit stacks, so deep
 * nesting does not use up the call stack.
 */
#include "showdoc/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "arena.h"

namespace showdoc {

using detail::Access;
using detail::Arena;
using detail::value_bits;
using detail::ValueData;

static_assert(sizeof(Value) == 16, "a value is a type, a length and a double or a pointer");

// ---------------------------------------------------------------------------------------------
// Values

void Value::wrong_type(Type wanted) const {
    // Indexed by the numeric value of Type, so the entries must stay in the order of its
    // enumerators.
    static constexpr const char* kNames[] = {"null",     "a boolean", "a whole number", "a double",
                                             "a string", "an array",  "an object"};
    throw std::logic_error(std::string("showdoc::Value: ") + kNames[static_cast<int>(type())] +
                           " used as " + kNames[static_cast<int>(wanted)]);
}

detail::Arena& Value::arena() const {
    return detail::arena_of(d_);
}

namespace {

// Beyond any exponent that matters, and far from overflowing while digits are added.
constexpr long long kHugeExponent = 1'000'000'000'000LL;

// The bits of a value of type t of the same arena as v.
std::uint64_t bits_like(const ValueData& v, Value::Type t, std::size_t size = 0) {
    // The size shares the 64 bits with the type and the arena number, so one too large must be
    // refused before value_bits() packs it.
    if (size > detail::kMaxTextSize)
        throw std::length_error("showdoc::Value: text of 64 GiB or more");
    return value_bits(t, detail::arena_number(v), size);
}

}  // namespace

// Gives infinity or zero for a literal outside a double's range by finding the power of ten of its
// first nonzero digit. For "-0.01e400" that digit has place -2, and -2 + 400 is not negative, so
// the result is minus infinity; for "1000e-500" it is 3 - 500 = -497, so zero. The answer means
// nothing for literals within the range.
double Value::beyond_range_value(std::string_view literal) {
    // The decimal exponent of the first significant digit decides: such a literal is either at
    // least about 1.8e308 (infinity) or below about 2.5e-324 (zero), never in between.
    const bool negative = literal.starts_with('-');
    const std::string_view number = literal.substr(negative ? 1 : 0);
    const std::size_t mantissa_end = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(0, mantissa_end);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    // The exponent of the next digit: the last whole digit's is 0.
    long long place = static_cast<long long>(point) - 1;
    // Stays empty when all digits are zero; the result is then zero whatever the exponent says.
    std::optional<long long> first_digit;
    for (const char c : mantissa) {
        if (c == '.')
            continue;
        if (c != '0' && !first_digit)
            first_digit = place;
        --place;
    }
    long long exponent = 0;
    // Without an exponent mantissa_end is already number.size(); the limit keeps substr() from
    // throwing and leaves digits empty, so the exponent is 0.
    std::string_view digits = number.substr(std::min(mantissa_end + 1, number.size()));
    const bool exponent_negative = digits.starts_with('-');
    if (digits.starts_with('-') || digits.starts_with('+'))
        digits.remove_prefix(1);
    // Capped after each digit, so the next multiplication by ten stays far inside a long long
    // however many digits the exponent has.
    for (const char c : digits)
        exponent = std::min(exponent * 10 + (c - '0'), kHugeExponent);
    if (exponent_negative)
        exponent = -exponent;
    const double magnitude =
        first_digit && *first_digit + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

void Value::set_null() {
    d_.bits = bits_like(d_, Type::Null);
}

void Value::set_bool(bool b) {
    d_.bits = bits_like(d_, Type::Bool);
    d_.flag = b;
}

void Value::set_integer(long long n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    const std::string_view text(digits, static_cast<std::size_t>(r.ptr - digits));
    d_.text = arena().copy_text(text);
    d_.bits = bits_like(d_, Type::Integer, text.size());
}

// Accepts an optional minus sign and digits without leading zeros, of any length: "-12" passes,
// while "007", "+5", "-" and an empty text throw. "-0" passes the check but is stored as "0", so
// zero has one spelling. The value is unchanged when this throws.
void Value::set_integer_digits(std::string_view digits) {
    const std::string_view magnitude = digits.substr(digits.starts_with('-') ? 1 : 0);
    bool canonical = !magnitude.empty() && (magnitude == "0" || magnitude.front() != '0');
    for (const char c : magnitude)
        canonical = canonical && c >= '0' && c <= '9';
    if (!canonical)
        throw std::invalid_argument("not a whole number in canonical digits: '" +
                                    std::string(digits) + "'");
    if (digits == "-0")
        digits = "0";
    // Computed before anything is stored, because bits_like() throws for a text that is too long.
    const std::uint64_t bits = bits_like(d_, Type::Integer, digits.size());
    // Zero points at the string literal, which lives as long as the program, and so takes no room
    // in the arena.
    d_.text = digits == "0" ? "0" : arena().copy_text(digits);
    d_.bits = bits;
}

// The size part of the bits stays 0, since a plain double has no literal text belonging to it.
void Value::set_double(double d) {
    d_.bits = bits_like(d_, Type::Double);
    d_.number = d;
}

void Value::set_string(std::string_view text) {
    // As with whole numbers, the size check comes first, so a text that is too long leaves the old
    // value in place.
    const std::uint64_t bits = bits_like(d_, Type::String, text.size());
    d_.text = arena().copy_text(text);
    d_.bits = bits;
}

// Gives the value a new empty array even if it already held one; the old array is dropped, not
// cleared, so references to it no longer lead to this value's contents.
Array& Value::set_array() {
    Arena& a = arena();
    d_.array = Access::construct_array(a.allocate(sizeof(Array)), &a);
    d_.bits = bits_like(d_, Type::Array);
    return *d_.array;
}

Object& Value::set_object() {
    Arena& a = arena();
    d_.object = Access::construct_object(a.allocate(sizeof(Object)), &a);
    d_.bits = bits_like(d_, Type::Object);
    return *d_.object;
}

void Value::assign_copy(const Value& other) {
    // The copy is complete before it replaces this value, which it may contain or be part of.
    d_ = detail::copy_value(other, arena());
}

// ---------------------------------------------------------------------------------------------
// Arrays

namespace {

// Capacities run 0, 4, 8, 16 and so on; doubling keeps the average cost of an append constant.
std::size_t grown(std::size_t capacity) {
    return capacity < 4 ? 4 : capacity * 2;
}

}  // namespace

namespace detail {

// Builds the full value for one packed element, which is either one of the three reserved codes or
// the whole number itself.
ValueData unpacked(std::int32_t e, Arena& arena) {
    ValueData v;
    switch (e) {
        case PackedElement::kNull:
            v.bits = value_bits(Value::Type::Null, arena.number());
            break;
        case PackedElement::kFalse:
        case PackedElement::kTrue:
            v.bits = value_bits(Value::Type::Bool, arena.number());
            v.flag = e == PackedElement::kTrue;
            break;
        default: {
            // This buffer ends with the block, so the digits must be copied into the arena; 0 uses
            // the string literal instead.
            char digits[12];
            const std::size_t n =
                static_cast<std::size_t>(PackedElement::put_digits(digits, e) - digits);
            v.bits = value_bits(Value::Type::Integer, arena.number(), n);
            v.text = e == 0 ? "0" : arena.copy_text({digits, n});
            break;
        }
    }
    return v;
}

namespace {

// Whether value v is what the packed element e stands for.
bool same_as_packed(std::int32_t e, const Value& v) {
    switch (e) {
        case PackedElement::kNull:
            return v.is_null();
        case PackedElement::kFalse:
        case PackedElement::kTrue:
            return v.is_bool() && v.as_bool() == (e == PackedElement::kTrue);
        default: {
            // Whole numbers are kept as digits, so the packed number is written out and compared
            // as text: 42 matches a value whose digits are "42". Nothing is allocated for this.
            char digits[12];
            const std::size_t n =
                static_cast<std::size_t>(PackedElement::put_digits(digits, e) - digits);
            return v.is_integer() && v.as_integer() == std::string_view(digits, n);
        }
    }
}

}  // namespace
}  // namespace detail

// Replaces the packed numbers with real values, in the same order. Although const, it changes
// data_, capacity_ and packed_; the contents stay equal, only their form differs. The members are
// set after all values are made, so a failed allocation leaves the array packed.
void Array::unpack() const {
    const std::int32_t* packed = packed_;
    Value* values = arena_->allocate_array<Value>(size_);
    for (std::size_t i = 0; i < size_; ++i)
        Access::construct_value(values + i, detail::unpacked(packed[i], *arena_));
    data_ = values;
    // No spare room is left, so the next append has to grow the array.
    capacity_ = size_;
    packed_ = nullptr;
}

// Makes room for exactly n elements and never shrinks. Unpacking comes first, because capacity_
// and data_ describe real values only after it.
void Array::reserve(std::size_t n) {
    if (packed_ != nullptr)
        unpack();
    if (n <= capacity_)
        return;
    // The elements are carried over as they are: their texts and nested containers keep their
    // addresses, and only the values themselves move. Pointers to elements taken earlier still
    // refer to the old storage.
    Value* bigger = arena_->allocate_array<Value>(n);
    for (std::size_t i = 0; i < size_; ++i)
        Access::construct_value(bigger + i, Access::data(data_[i]));
    data_ = bigger;
    capacity_ = n;
}

Value& Array::push_back() {
    // Must come before the capacity check, as unpack() sets capacity_ to size_. Five packed
    // elements become five values with capacity 5, and the check then grows it to 10.
    if (packed_ != nullptr)
        unpack();
    if (size_ == capacity_)
        reserve(grown(capacity_));
    // Even a null carries the arena's number: a setter called on the new element later finds its
    // arena through these bits.
    ValueData null;
    null.bits = value_bits(Value::Type::Null, arena_->number());
    return *Access::construct_value(data_ + size_++, null);
}

Value& Array::push_back_copy(const Value& value) {
    // Copied before the array may grow: value may be one of its elements.
    const ValueData copy = detail::copy_value(value, *arena_);
    if (packed_ != nullptr)
        unpack();
    if (size_ == capacity_)
        reserve(grown(capacity_));
    return *Access::construct_value(data_ + size_++, copy);
}

// ---------------------------------------------------------------------------------------------
// Objects: small ones are searched member by member; a big one gets an index on its first lookup,
// an open-addressing hash table of member positions (so it stays valid when the members move).

namespace {

// Up to 8 members are compared one after another; the ninth makes find() use the index.
constexpr std::size_t kLinearLimit = 8;

std::size_t hash_key(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

// Linear probing over a power-of-two table that is kept at most half full, so every search for a
// missing key reaches an empty slot and ends.
struct Object::Index {
    std::uint32_t* slots = nullptr;  // member position + 1; 0 is an empty slot
    std::size_t mask = 0;

    void build(Arena& arena, const Member* members, std::size_t n) {
        // The smallest power of two, from 16 up, with two slots for each member: 9 members need
        // 18, so they get 32, and 17 need 34, so they get 64.
        std::size_t capacity = 16;
        while (capacity < n * 2)
            capacity *= 2;
        slots = arena.allocate_array<std::uint32_t>(capacity);
        // Zero means an empty slot, and both place() and lookup() stop at one, so the table has to
        // start cleared.
        std::memset(slots, 0, capacity * sizeof(std::uint32_t));
        // As the capacity is a power of two, "& mask" is the remainder of dividing by it, and a
        // probe past the last slot wraps to slot 0.
        mask = capacity - 1;
        for (std::size_t i = 0; i < n; ++i)
            place(members[i].key(), i);
    }

    // Needs a free slot and doesn't look for an equal key. If two members share a key, the one
    // placed first is also met first, so lookup() agrees with the member-by-member search.
    void place(std::string_view key, std::size_t position) {
        std::size_t slot = hash_key(key) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<std::uint32_t>(position + 1);
    }

    const Member* lookup(const Member* members, std::string_view key) const {
        std::size_t slot = hash_key(key) & mask;
        while (slots[slot] != 0) {
            // Slots hold positions, so the caller must pass the object's current members, not the
            // array the index was built from.
            const Member& m = members[slots[slot] - 1];
            if (m.key() == key)
                return &m;
            slot = (slot + 1) & mask;
        }
        return nullptr;
    }
};

// Moves the members to bigger storage with their key bytes and plain-key marks unchanged. The
// index needs no update, because positions stay the same.
void Object::reserve(std::size_t n) {
    if (n <= capacity_)
        return;
    Member* bigger = arena_->allocate_array<Member>(n);
    for (std::size_t i = 0; i < size_; ++i)
        Access::construct_member(bigger + i, data_[i].key(), Access::data(data_[i].value),
                                 Access::plain_key(data_[i]));
    data_ = bigger;
    capacity_ = n;
}

Value* Object::find(std::string_view key) {
    // Casting const away is sound here: this object isn't const in this overload, so neither are
    // its members.
    return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

const Value* Object::find(std::string_view key) const {
    if (size_ <= kLinearLimit) {
        for (const Member& m : *this) {
            if (m.key() == key)
                return &m.value;
        }
        return nullptr;
    }
    // Built on the first lookup beyond the limit, so an object that is only filled and walked
    // through never pays for it. This const method therefore changes index_; append() keeps the
    // index current from then on.
    if (index_ == nullptr) {
        index_ = new (arena_->allocate(sizeof(Index))) Index{};
        index_->build(*arena_, data_, size_);
    }
    const Member* found = index_->lookup(data_, key);
    return found != nullptr ? &found->value : nullptr;
}

// Adds a member without checking whether the key exists; set() and set_copy() look for it first.
// The key is copied into the arena, so the caller's text need not outlive the call.
Member& Object::append(std::string_view key, const ValueData& data) {
    if (size_ == capacity_)
        reserve(grown(capacity_));
    const char* stored_key = arena_->copy_text(key);
    Member& m = *Access::construct_member(data_ + size_, {stored_key, key.size()}, data);
    // Counted before the index is updated, because build() has to include the new member and
    // place() takes its position, size_ - 1.
    ++size_;
    if (index_ != nullptr) {
        // Keeps the table at most half full. With 32 slots the 16th member is still placed, while
        // the 17th gives 34 > 32 and rebuilds the index with 64.
        if (size_ * 2 > index_->mask + 1)
            index_->build(*arena_, data_, size_);
        else
            index_->place(m.key(), size_ - 1);
    }
    return m;
}

// An existing member is returned with its value untouched; a new one starts as null, for the
// caller to fill.
Value& Object::set(std::string_view key) {
    if (Value* existing = find(key))
        return *existing;
    ValueData null;
    null.bits = value_bits(Value::Type::Null, arena_->number());
    return append(key, null).value;
}

Value& Object::set_copy(std::string_view key, const Value& value) {
    // Copied before the object may grow: value may be one of its members.
    const ValueData copy = detail::copy_value(value, *arena_);
    if (Value* existing = find(key)) {
        // Overwritten in place, so the member keeps its position, which matters because objects
        // are compared in order.
        Access::data(*existing) = copy;
        return *existing;
    }
    return append(key, copy).value;
}

// ---------------------------------------------------------------------------------------------
// Deep copies, without recursion: every container of the copy gets room for all its elements
// when it is made, so the addresses of the elements still to be filled stay valid.

namespace detail {

namespace {

// Copies a tree with a stack of containers still to be filled. shell() makes each value and sizes
// its container, and run() fills the containers one by one.
struct Copier {
    Arena& arena;
    bool same_arena;

    struct Pending {
        // The container to read, and the copied value whose container pointer tells where to
        // write.
        const Value* source;
        const ValueData* target;
    };
    std::vector<Pending> pending;

    std::string_view text(std::string_view s) const {
        // Within one arena the copy shares the text. The setters point a value at new text instead
        // of writing over the old, so changing one value leaves the other alone.
        return same_arena ? s : std::string_view(arena.copy_text(s), s.size());
    }

    // A copy of v with its text copied; a container comes empty but with room for v's elements
    // or members, which the caller fills in later.
    ValueData shell(const Value& v) {
        // Takes over the flag or number as it is; the cases below replace whatever is a pointer.
        ValueData out = Access::data(v);
        // Only the arena number changes; the text size is shifted out of the old bits and put
        // back, as the copied text has the same length.
        out.bits = value_bits(v.type(), arena.number(), out.bits >> detail::kTextSizeShift);
        switch (v.type()) {
            case Value::Type::Integer:
                out.text = text(v.as_integer()).data();
                break;
            case Value::Type::String:
                out.text = text(v.as_string()).data();
                break;
            case Value::Type::Double:
                // With a literal the value holds a pointer to text, which must be copied; without
                // one the number is already in out.
                if (!v.double_literal().empty())
                    out.text = text(v.double_literal()).data();
                break;
            case Value::Type::Array: {
                const std::size_t n = v.as_array().size();
                if (const std::int32_t* packed = Access::packed(v.as_array())) {
                    // Packed, so copied whole here.
                    void* memory = arena.allocate(sizeof(Array) + n * sizeof(std::int32_t));
                    // The numbers follow the Array in the same block, so one allocation serves
                    // both: three elements take sizeof(Array) + 12 bytes.
                    Array* a = Access::construct_array(memory, &arena);
                    auto* copy = reinterpret_cast<std::int32_t*>(a + 1);
                    std::memcpy(copy, packed, n * sizeof(std::int32_t));
                    Access::adopt_packed(*a, copy, n);
                    out.array = a;
                    break;
                }
                void* memory = arena.allocate(sizeof(Array) + n * sizeof(Value));
                Array* a = Access::construct_array(memory, &arena);
                // The array already counts n elements that don't exist yet, so nothing may read
                // them before run() has constructed them.
                Access::adopt_elements(*a, reinterpret_cast<Value*>(a + 1), n);
                out.array = a;
                break;
            }
            case Value::Type::Object: {
                const std::size_t n = v.as_object().size();
                void* memory = arena.allocate(sizeof(Object) + n * sizeof(Member));
                Object* o = Access::construct_object(memory, &arena);
                Access::adopt_members(*o, reinterpret_cast<Member*>(o + 1), n);
                out.object = o;
                break;
            }
            default:
                break;
        }
        return out;
    }

    // Whether the copy of v, made by shell(), still needs its elements or members.
    static bool has_pending(const Value& v) {
        // An empty container that isn't packed also counts; its turn in run() simply writes
        // nothing.
        return (v.is_array() && Access::packed(v.as_array()) == nullptr) || v.is_object();
    }

    // For [[x], "a"] the outer array is made with two slots; filling it copies "a" and makes the
    // inner array, which is pushed and filled on the next turn. Being last in, first out doesn't
    // affect the result, since each element's place is fixed beforehand.
    ValueData run(const Value& source) {
        // The first pending entry points at this local, so it has to stay in place until the loop
        // ends.
        const ValueData top = shell(source);
        if (has_pending(source))
            pending.push_back({&source, &top});
        while (!pending.empty()) {
            // Taken by value, because the pushes below may move the stack's storage.
            const Pending p = pending.back();
            pending.pop_back();
            if (p.source->is_array()) {
                // Not packed (has_pending): the elements are read as they are.
                auto* out = const_cast<Value*>(Access::elements(*p.target->array));
                const Array& elements = p.source->as_array();
                // Read through Access so that walking the source never unpacks it.
                const Value* in = Access::elements(elements);
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    const Value& element = in[i];
                    const Value* made = Access::construct_value(out++, shell(element));
                    if (has_pending(element))
                        pending.push_back({&element, &Access::data(*made)});
                }
            } else {
                Member* out = p.target->object->begin();
                for (const Member& m : p.source->as_object()) {
                    const Member* made = Access::construct_member(
                        out++, text(m.key()), shell(m.value), Access::plain_key(m));
                    if (has_pending(m.value))
                        pending.push_back({&m.value, &Access::data(made->value)});
                }
            }
        }
        return top;
    }
};

}  // namespace

// Comparing the arena numbers decides whether texts can be shared or must be copied into the
// target arena.
ValueData copy_value(const Value& source, Arena& arena) {
    Copier copier{arena, detail::arena_number(Access::data(source)) == arena.number(), {}};
    return copier.run(source);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Documents

Document::Document() : arena_(new Arena), root_(&arena_->root()) {}

// The root pointer stays valid, because the root lives in the arena and not in the document. The
// other document is left with null pointers, which its destructor accepts.
Document::Document(Document&& other) noexcept : arena_(other.arena_), root_(other.root_) {
    other.arena_ = nullptr;
    other.root_ = nullptr;
}

Document& Document::operator=(Document&& other) noexcept {
    // Without this check, assigning a document to itself would delete the arena it is about to
    // keep.
    if (this != &other) {
        delete arena_;
        arena_ = std::exchange(other.arena_, nullptr);
        root_ = std::exchange(other.root_, nullptr);
    }
    return *this;
}

Document::~Document() {
    delete arena_;
}

// Copies the values only; the source text isn't carried over to the new document.
Document Document::clone() const {
    return copy_of(root());
}

Document Document::copy_of(const Value& value) {
    Document copy;
    copy.root().assign_copy(value);
    return copy;
}

std::string_view Document::source_text() const {
    return arena_->source();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Doubles are equal when they would be written the same: NaN equals NaN, -0.0 differs from 0.0.
bool same_double(double a, double b) {
    // Tested first because NaN compares unequal to everything, itself included.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

// Strict equality: types must match, so whole number 1 differs from double 1.0, and members must
// come in the same order, so {"a":1,"b":2} differs from {"b":2,"a":1}. Pairs still to be compared
// wait on a stack, and the first difference ends the work.
bool operator==(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> stack{{&a, &b}};
    while (!stack.empty()) {
        // Copies the pair, as pop_back() destroys the original.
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
                // A literal kept beyond a double's range is written as it is: it equals only
                // itself.
                if (x->double_literal() != y->double_literal() ||
                    !same_double(x->as_double(), y->as_double()))
                    return false;
                break;
            case Value::Type::String:
                if (x->as_string() != y->as_string())
                    return false;
                break;
            case Value::Type::Array: {
                // Packed arrays are compared as they are, without unpacking them.
                const Array& xa = x->as_array();
                const Array& ya = y->as_array();
                // Equal sizes are needed by everything below, which walks both arrays with one
                // count.
                if (xa.size() != ya.size())
                    return false;
                const std::int32_t* xp = Access::packed(xa);
                const std::int32_t* yp = Access::packed(ya);
                if (xp != nullptr && yp != nullptr) {
                    // Equal codes stand for equal values, so comparing the integers is enough.
                    if (!std::equal(xp, xp + xa.size(), yp))
                        return false;
                } else if (xp != nullptr || yp != nullptr) {
                    // One side is packed: each of its elements is a null, boolean or whole number,
                    // so it is settled at once and nothing goes on the stack.
                    const std::int32_t* packed = xp != nullptr ? xp : yp;
                    const Value* values = Access::elements(xp != nullptr ? ya : xa);
                    for (std::size_t i = 0; i < xa.size(); ++i) {
                        if (!detail::same_as_packed(packed[i], values[i]))
                            return false;
                    }
                } else {
                    const Value* xv = Access::elements(xa);
                    const Value* yv = Access::elements(ya);
                    for (std::size_t i = 0; i < xa.size(); ++i)
                        stack.emplace_back(&xv[i], &yv[i]);
                }
                break;
            }
            case Value::Type::Object: {
                const Object& xo = x->as_object();
                const Object& yo = y->as_object();
                if (xo.size() != yo.size())
                    return false;
                for (std::size_t i = 0; i < xo.size(); ++i) {
                    // Keys are compared right away and values later, so a differing key is found
                    // before any nested value is visited.
                    if (xo.at(i).key() != yo.at(i).key())
                        return false;
                    stack.emplace_back(&xo.at(i).value, &yo.at(i).value);
                }
                break;
            }
        }
    }
    return true;
}

// Null, false, zero and empty strings, arrays and objects are false. Only emptiness counts for
// texts and containers: the string "0" and the array [null] are both true.
bool is_truthy(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            return false;
        case Value::Type::Bool:
            return value.as_bool();
        case Value::Type::Integer:
            return value.as_integer() != "0";
        case Value::Type::Double:
            return value.as_double() != 0.0;  // NaN compares unequal to zero: truthy
        case Value::Type::String:
            return !value.as_string().empty();
        case Value::Type::Array:
            return !value.as_array().empty();
        case Value::Type::Object:
            return !value.as_object().empty();
    }
    // Reached only for a type outside the enumerators above.
    return false;
}

}  // namespace showdoc

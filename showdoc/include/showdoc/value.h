// The in-memory model of a show document: an ordered JSON tree whose whole numbers keep every
// digit and whose objects keep their members in file order.
//
// A Document owns its tree. Every node, container and string of it lives in memory that the
// document takes in a few big blocks and gives back at once; a document read from a file also
// keeps the file's bytes, and its strings and whole numbers point into them. Values are the nodes
// of a document: they can't be copied or moved, only changed in place through their setters.
// Copies are always explicit and deep (assign_copy, Object::set_copy, Array::push_back_copy,
// Document::clone, Document::copy_of): a copy shares no node with its source, and a copy into
// another document shares no byte with it either.
//
// References to values, members and elements stay valid while the document lives, also when the
// Document object is moved, except that adding elements or members to an array or object may
// move that container's own elements or members (like std::vector).
//
// Threads: one thread at a time may use a document, even for reading, because the first lookup
// in a big object builds that object's index, and the first look at the elements of an array
// read packed (see Array) unpacks it. The deep copies are the exception: they only read
// their source (they build no index and allocate nothing in the source's document), so several
// threads may copy from one document that no thread changes meanwhile, each into a document of
// its own, at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace showdoc {

class Array;
class Object;
class Member;
class Document;

namespace detail {

class Arena;
struct Access;

// A value's representation in 16 bytes: bits packs the type (4 bits), the number of the arena of
// the document the value belongs to (24 bits; the arena keeps that number, so that a value can
// find it without the room for a pointer) and the length of a string, of a whole number's digits
// or of the literal of a double beyond a double's range (36 bits); the payload follows (for such
// a double: its literal instead of the number).
struct ValueData {
    std::uint64_t bits = 0;
    union {
        double number;
        bool flag;
        const char* text;
        Array* array;
        Object* object;
    };

    ValueData() : number(0.0) {}
};

inline constexpr std::uint64_t kTypeMask = 0xF;
inline constexpr int kTextSizeShift = 28;

}  // namespace detail

class Value {
  public:
    // The enumerators share their names with the classes above; GCC's -Wshadow counts that.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
    enum class Type : std::uint8_t { Null, Bool, Integer, Double, String, Array, Object };
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    Type type() const {
        return static_cast<Type>(d_.bits & detail::kTypeMask);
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

    // Accessors; calling one for another type is a programming error (std::logic_error).
    bool as_bool() const {
        expect(Type::Bool);
        return d_.flag;
    }
    // A whole number as its canonical decimal text: an optional '-' and digits without leading
    // zeros ("0" for zero).
    std::string_view as_integer() const {
        expect(Type::Integer);
        return text();
    }
    // A double read from a literal beyond the range of a double gives the nearest a double holds:
    // infinity for 1e400, zero for 2e-400 (see double_literal).
    double as_double() const {
        expect(Type::Double);
        return kept_size() == 0 ? d_.number : beyond_range_value(text());
    }
    // The literal of a double whose value lies beyond the range of a double (1e400, -1e400,
    // 1.8e308, 2e-400), kept as it was written, as whole numbers keep all their digits: the
    // writer writes it back unchanged. Empty for every other double.
    std::string_view double_literal() const {
        expect(Type::Double);
        return kept_size() == 0 ? std::string_view() : text();
    }
    std::string_view as_string() const {
        expect(Type::String);
        return text();
    }
    const Array& as_array() const {
        expect(Type::Array);
        return *d_.array;
    }
    Array& as_array() {
        expect(Type::Array);
        return *d_.array;
    }
    const Object& as_object() const {
        expect(Type::Object);
        return *d_.object;
    }
    Object& as_object() {
        expect(Type::Object);
        return *d_.object;
    }

    // Setters replace the value, whatever it held, by a new one of the document it belongs to.
    // Strings and digits of 64 GiB or more throw std::length_error.
    void set_null();
    void set_bool(bool b);
    void set_integer(long long n);
    // Canonical digits as as_integer() returns them; "-0" is taken as "0". Anything else (a sign
    // without digits, leading zeros, other characters) throws std::invalid_argument.
    void set_integer_digits(std::string_view digits);
    void set_double(double d);
    void set_string(std::string_view text);
    // A new empty array or object.
    Array& set_array();
    Object& set_object();
    // A deep copy of other, which may belong to any document, this one included, and may even
    // contain this value or be contained in it.
    void assign_copy(const Value& other);

    // Equal when of the same type and content, members in the same order; NaN equals NaN and
    // -0.0 differs from 0.0 (values are equal when they would be written the same).
    friend bool operator==(const Value& a, const Value& b);

  private:
    friend struct detail::Access;
    friend class detail::Arena;
    friend class Member;

    explicit Value(const detail::ValueData& data) : d_(data) {}

    std::size_t kept_size() const {
        return static_cast<std::size_t>(d_.bits >> detail::kTextSizeShift);
    }
    std::string_view text() const {
        return {d_.text, kept_size()};
    }
    // The double nearest to a literal beyond the range of a double: infinity or zero, signed.
    static double beyond_range_value(std::string_view literal);
    detail::Arena& arena() const;
    void expect(Type wanted) const {
        if (type() != wanted)
            wrong_type(wanted);
    }
    [[noreturn]] void wrong_type(Type wanted) const;

    detail::ValueData d_;
};

// An object's member: its key and its value.
class Member {
  public:
    std::string_view key() const { return {key_, key_size_ & ~kPlainKey}; }
    Value value;

  private:
    friend struct detail::Access;
    // Marks, in key_size_, a key that the reader found to need no escape in a string literal.
    static constexpr std::size_t kPlainKey = ~(~std::size_t{0} >> 1);

    Member(std::string_view key, const detail::ValueData& data, bool plain_key)
        : value(data), key_(key.data()), key_size_(key.size() | (plain_key ? kPlainKey : 0)) {}

    const char* key_;
    std::size_t key_size_;
};

// The reader keeps an array whose elements are all small whole numbers (at most nine digits),
// booleans or null packed, in four bytes per element; the first look at its elements (and any
// change) unpacks it into values, so that the array behaves as any other. Unpacking takes the
// memory of the values (and so may throw std::bad_alloc, as a change may). The size needs no
// unpacking, nor do the writer, the comparison and the deep copies, which read a packed array as
// it is (a copy of it is packed too).
class Array {
  public:
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Value& operator[](std::size_t i) { return values()[i]; }
    const Value& operator[](std::size_t i) const { return values()[i]; }
    Value* begin() { return values(); }
    Value* end() { return values() + size_; }
    const Value* begin() const { return values(); }
    const Value* end() const { return values() + size_; }

    // Room for n elements without moving the ones there.
    void reserve(std::size_t n);
    // Appends a null element and returns it, for the caller to set.
    Value& push_back();
    // Appends a deep copy of value, which may be an element of this very array.
    Value& push_back_copy(const Value& value);

  private:
    friend struct detail::Access;
    explicit Array(detail::Arena* arena) : arena_(arena) {}

    Value* values() const {
        if (packed_ != nullptr)
            unpack();
        return data_;
    }
    void unpack() const;

    detail::Arena* arena_;
    mutable Value* data_ = nullptr;
    std::size_t size_ = 0;
    mutable std::size_t capacity_ = 0;
    // The packed elements (see detail::PackedElement), or nullptr.
    mutable const std::int32_t* packed_ = nullptr;
};

// Ordered members with unique keys. Setting an existing key keeps the member's place; a new key
// is appended. Lookups stay fast for objects with many members: a big object builds a hash index
// on its first lookup (so even const lookups change private state: one thread at a time).
class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void reserve(std::size_t n);

    Value* find(std::string_view key);
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value of key: the existing member's in place, or a new null member's appended at the
    // end, for the caller to set.
    Value& set(std::string_view key);
    // Sets key to a deep copy of value, which may be a member of this very object.
    Value& set_copy(std::string_view key, const Value& value);

    // Members may be changed through the iterators and at(), but not their keys: use set().
    Member* begin() { return data_; }
    Member* end() { return data_ + size_; }
    const Member* begin() const { return data_; }
    const Member* end() const { return data_ + size_; }
    Member& at(std::size_t i) { return data_[i]; }
    const Member& at(std::size_t i) const { return data_[i]; }

  private:
    friend struct detail::Access;
    struct Index;
    explicit Object(detail::Arena* arena) : arena_(arena) {}
    Member& append(std::string_view key, const detail::ValueData& data);

    detail::Arena* arena_;
    Member* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    mutable Index* index_ = nullptr;
};

// A whole tree and the memory it lives in. Moving a document keeps every reference into its tree
// valid; a moved-from document may only be assigned to or destroyed.
class Document {
  public:
    // A document whose root is null.
    Document();
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Value& root() { return *root_; }
    const Value& root() const { return *root_; }

    // A new document holding a deep copy of this one's tree (without its source text).
    Document clone() const;
    // A new document whose root is a deep copy of value.
    static Document copy_of(const Value& value);

    // The bytes the document was read from, exactly as read (read_json); empty for a document
    // that wasn't read from a file.
    std::string_view source_text() const;

    friend bool operator==(const Document& a, const Document& b) { return a.root() == b.root(); }

  private:
    friend struct detail::Access;

    detail::Arena* arena_;
    Value* root_;
};

// True when a value is present and not empty in the broad sense: not null, not false, not zero
// (whole or floating; NaN counts as not zero), not an empty string, array or object.
bool is_truthy(const Value& value);

}  // namespace showdoc

// The one way the library reports a failure: a Result holds either the value a call produced or
// a Failure that says what went wrong, in words for messages and logs and, for the reader, where.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace showdoc {

struct Failure {
    // The whole text shown to users, e.g. "line 12, column 5: expected ',' or '}'" or
    // "cannot write '/shows/a.json': Permission denied".
    std::string description;
    // Where the reader stopped: 1-based line and column (in characters); 0 for other failures.
    std::size_t line = 0;
    std::size_t column = 0;
    // The system's error when one caused the failure; empty otherwise.
    std::error_code code;
};

// A failure found without a system error: the description alone.
inline Failure make_failure(std::string description) {
    Failure failure;
    failure.description = std::move(description);
    return failure;
}

// Either a T or a Failure. Tested with ok() or in a condition; value() and failure() may only be
// called on the side that is there.
template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<T, Failure>);

  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Failure& failure() const { return std::get<1>(v_); }
    // The failure's description ("" when ok).
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : failure().description;
    }

  private:
    std::variant<T, Failure> v_;
};

// Success without a value, or a Failure.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }

    const Failure& failure() const { return *failure_; }
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : failure_->description;
    }

  private:
    std::optional<Failure> failure_;
};

using Status = Result<void>;

}  // namespace showdoc

// The one way the library reports a failure: a Result holds either the value a call produced or
// a Failure that says what went wrong: its kind and action, which a window puts in its own
// language (failure_text.h), and the same in English words for the command line and traces and,
// for the reader, where.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace showdoc {

// What went wrong. Each kind but Other has its text in the programs' language tables
// (failure_text.h); Other is told by its English description alone.
enum class FailureKind : unsigned char {
    Other,                  // only the description says what (an unexpected exception's own text)
    System,                 // the system refused: reason is its text for the error
    OutOfMemory,            // memory ran out
    Syntax,                 // the reader stopped at line and column: reason is what it found there
    IsFolder,               // the path names a folder
    NotRegularFile,         // the path names a pipe, device, socket or the like
    SymbolicLink,           // a backup's name is a symbolic link, not a backup file
    ReadOnly,               // the file is read-only
    FolderMissing,          // the file's folder (detail) does not exist
    ChangedMeanwhile,       // another program changed the file after it was read
    OldContentsUnreadable,  // writing in place: the old contents can't be read for a copy
    NoCopyKept,             // writing in place: no copy of the old contents could be kept
    BadStamp,               // the backup stamp (detail) can't be part of a file name
    NamesTaken,             // the backup names detail to detail_last are all taken
    NoCueList,              // the show holds no cue list
};

// What was being done to path when it went wrong.
enum class FailureAction : unsigned char {
    None,         // nothing with a path: the kind alone says it
    Read,         // reading path
    Write,        // writing path
    WriteBackup,  // writing the backup path
    BackUp,       // making a backup of path
    List,         // listing the folder path
    Delete,       // deleting path
};

struct Failure {
    // The whole text in English, for the command line, traces and logs in English, e.g.
    // "line 12, column 5: expected ',' or '}'" or "cannot write '/shows/a.json': Permission
    // denied". A window tells it in its language instead (failure_text).
    std::string description;
    // Where the reader stopped: 1-based line and column (in characters); 0 for other failures.
    std::size_t line = 0;
    std::size_t column = 0;
    // The system's error when one caused the failure; empty otherwise.
    std::error_code code;
    FailureKind kind = FailureKind::Other;
    FailureAction action = FailureAction::None;
    // The path the action was done to (UTF-8), for every action but None.
    std::string path;
    // The system's text for its error (System, OldContentsUnreadable, NoCopyKept: as the system
    // gives it, in the system's language where it has one), or the reader's (Syntax).
    std::string reason;
    // The kind's values: the missing folder, the stamp, the first and the last name taken.
    std::string detail;
    std::string detail_last;
};

// A failure found without a system error: the description alone (kind Other).
inline Failure make_failure(std::string description) {
    Failure failure;
    failure.description = std::move(description);
    return failure;
}

// A failure of kind with its English description.
inline Failure make_failure(FailureKind kind, std::string description) {
    Failure failure = make_failure(std::move(description));
    failure.kind = kind;
    return failure;
}

// The English words for running out of memory, the same wherever it happens.
inline constexpr std::string_view kOutOfMemoryText = "not enough memory";

// Running out of memory, as every step of every program reports it.
Failure out_of_memory_failure();

// What an exception that ended a step is reported as: running out of memory (std::bad_alloc),
// Other with the exception's own text (what()), or Other "unexpected failure". None: an empty
// failure of kind Other.
Failure failure_of(const std::exception_ptr& thrown);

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

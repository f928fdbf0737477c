// What each failure the library finds says about itself: its kind, its action and path, the
// system's reason and the kind's values, which a window tells in its language (failure_text); and
// the words failure_text puts them together with.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "file_test_support.h"
#include "showdoc/backups.h"
#include "showdoc/failure_text.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "testsupport/file_bytes.h"

namespace fs = std::filesystem;

namespace showdoc {
namespace {

using testing::make_read_only;

// One row of the table behind FailureKinds. A row returns its failure instead of checking it, so
// the checks shared by the rows stand once in the test body; what only one row can check, such as
// detail, it checks inside its own lambda.
struct KindCase {
    const char* name;
    // Makes the failure in the folder given; the path it names comes back in path.
    std::function<Failure(const fs::path& dir, fs::path& path)> fail;
    FailureKind kind;
    FailureAction action;
    // True also asks for a set code and a description that contains the reason; false asks for an
    // empty reason, since there the kind alone says why.
    bool system_reason;  // the reason is the system's text for the failure's code
};

// Each case gets its own instance and so its own folder, which is why several rows can use the
// same names ("gone", "shows", "a.json") without meeting each other's files.
class FailureKinds : public testing::TempFolder, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FailureKinds, SayWhatWasDoneToWhichPathAndWhy) {
    const KindCase& c = GetParam();
    fs::path path;
    // The call fills path as a side effect, so it has to come before the comparisons below. The
    // path can't stand in the table, because the folder exists only once the test runs.
    const Failure failure = c.fail(dir_.path(), path);
    EXPECT_EQ(failure.kind, c.kind) << failure.description;
    EXPECT_EQ(failure.action, c.action) << failure.description;
    // The failure carries its path as UTF-8 text, so the expected path is converted the same way
    // before comparing.
    EXPECT_EQ(failure.path, path_to_utf8(path));
    // The English description names the path too, for the command line.
    EXPECT_NE(failure.description.find(path_to_utf8(path)), std::string::npos)
        << failure.description;
    if (c.system_reason) {
        // Stops the case here when no code is set, since a reason without a code could not be the
        // system's text for it.
        ASSERT_TRUE(failure.code);
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_NE(failure.description.find(failure.reason), std::string::npos)
            << failure.description;
    } else {
        EXPECT_TRUE(failure.reason.empty()) << failure.reason;
    }
}

// Each row's name becomes the last part of the test's name, where GoogleTest takes only letters,
// digits and underscores; a new row's name must be unique and keep to these.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureKinds,
    ::testing::Values(KindCase{"read_missing",
                               [](const fs::path& dir, fs::path& path) {
                                   // Nothing is created at this path, so the failure has to come
                                   // from the system. Each row calls failure() without asking ok()
                                   // first: it relies on its step being refused.
                                   path = dir / "gone.json";
                                   return read_json(path).failure();
                               },
                               FailureKind::System, FailureAction::Read, true},
                      KindCase{"read_a_folder",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "shows";
                                   // The folder exists, so this is not the missing-file case
                                   // above: the expected kind is IsFolder, with no system reason.
                                   fs::create_directory(path);
                                   return read_json(path).failure();
                               },
                               FailureKind::IsFolder, FailureAction::Read, false},
                      KindCase{"write_read_only",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "locked.json";
                                   // The bytes go in before the write bits are taken; the other
                                   // way round, an ordinary user could no longer fill the file.
                                   orvtest::write_bytes(path, "{}");
                                   make_read_only(path);
                                   return check_replace(path).failure();
                               },
                               FailureKind::ReadOnly, FailureAction::Write, false},
                      KindCase{"write_a_folder",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "shows";
                                   fs::create_directory(path);
                                   return check_replace(path).failure();
                               },
                               FailureKind::IsFolder, FailureAction::Write, false},
                      KindCase{"write_into_a_missing_folder",
                               [](const fs::path& dir, fs::path& path) {
                                   // Two levels are missing here, the folder and the file in it.
                                   // The failure's path stays the full file path asked for, while
                                   // detail names only the folder that isn't there.
                                   path = dir / "gone" / "a.json";
                                   const Failure failure = check_replace(path).failure();
                                   EXPECT_EQ(failure.detail, path_to_utf8(dir / "gone"));
                                   return failure;
                               },
                               FailureKind::FolderMissing, FailureAction::Write, false},
                      KindCase{"changed_meanwhile",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "a.json";
                                   orvtest::write_bytes(path, "{}");
                                   // A default FileVersion stands for an earlier read that doesn't
                                   // match the file just written, so the mismatch needs no second
                                   // write and no waiting for a new file time.
                                   FileVersion other;  // not the version there
                                   const Failure failure = check_replace(path, &other).failure();
                                   // Callers can ask this predicate instead of comparing kinds;
                                   // the row makes sure that it agrees with the kind expected
                                   // below.
                                   EXPECT_TRUE(changed_meanwhile(failure));
                                   return failure;
                               },
                               FailureKind::ChangedMeanwhile, FailureAction::Write, false},
                      KindCase{"backup_with_a_bad_stamp",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "a.json";
                                   orvtest::write_bytes(path, "{}");
                                   // The stamp contains a path separator. The rejected stamp comes
                                   // back in detail, while path stays the file to be backed up,
                                   // not a backup's name.
                                   const Failure failure = write_backup(path, "x/y").failure();
                                   EXPECT_EQ(failure.detail, "x/y");
                                   return failure;
                               },
                               FailureKind::BadStamp, FailureAction::BackUp, false},
                      KindCase{"list_a_missing_folder",
                               [](const fs::path& dir, fs::path& path) {
                                   path = dir / "gone";
                                   return list_folder(path).failure();
                               },
                               FailureKind::System, FailureAction::List, true}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ReaderFailure, GivesWhereAndWhatItFound) {
    const Result<Document> read = parse_json("[1, 2,\n  x]");
    ASSERT_FALSE(read.ok());
    const Failure& failure = read.failure();
    EXPECT_EQ(failure.kind, FailureKind::Syntax);
    // The text comes from memory, so there is no file to name and no action to report.
    EXPECT_EQ(failure.action, FailureAction::None);
    EXPECT_EQ(failure.line, 2u);
    EXPECT_EQ(failure.column, 3u);
    EXPECT_FALSE(failure.reason.empty());
    // The reason's wording is left open; what is fixed is that the description is the position
    // followed by that same reason.
    EXPECT_EQ(failure.description, "line 2, column 3: " + failure.reason);
}

TEST(FailureOf, SortsWhatEndedAStep) {
    // The parameter is generic so that the thrown object keeps its exact type; a std::exception
    // parameter would slice bad_alloc. The failure is built inside the handler because
    // std::current_exception gives null once no exception is being handled.
    const auto thrown = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
            return failure_of(std::current_exception());
        }
    };
    // std::bad_alloc is itself a std::exception, so it must be told apart before the general case,
    // which would report its what() under Other.
    const Failure memory = thrown(std::bad_alloc());
    EXPECT_EQ(memory.kind, FailureKind::OutOfMemory);
    EXPECT_EQ(memory.description, kOutOfMemoryText);
    const Failure other = thrown(std::runtime_error("disk on fire"));
    EXPECT_EQ(other.kind, FailureKind::Other);
    EXPECT_EQ(other.description, "disk on fire");
    // An int has no what() to quote, so a fixed text stands in for the description.
    const Failure unknown = thrown(7);
    EXPECT_EQ(unknown.kind, FailureKind::Other);
    EXPECT_EQ(unknown.description, "unexpected failure");
    // A null pointer is what std::current_exception returns when nothing was thrown; it gives a
    // failure with an empty description rather than the "unexpected failure" text.
    EXPECT_TRUE(failure_of(nullptr).description.empty());
}

// A table that shows each lookup: "key(name=value,...)".
std::string marked(std::string_view key, const Args& values) {
    std::string text(key);
    text += '(';
    // Values are written in the order they arrive, each closed by a semicolon, so the expected
    // strings below also pin the order in which failure_text passes them.
    for (const Arg& value : values)
        text += value.name + '=' + value.text + ';';
    return text + ')';
}

TEST(FailureText, PutsTheKindsTextIntoTheActionsWithThePath) {
    // A system failure has no text of its own to look up: its reason goes straight in as the
    // action's why.
    Failure denied = make_failure(FailureKind::System, "cannot write '/s/a.json': denied");
    denied.action = FailureAction::Write;
    denied.path = "/s/a.json";
    denied.reason = "denied";
    EXPECT_EQ(failure_text(marked, denied), "failure_write(path=/s/a.json;why=denied;)");

    // Two lookups are nested here: detail and detail_last become first and last of the kind's
    // text, and that finished text becomes the why of failure_back_up.
    Failure taken = make_failure(FailureKind::NamesTaken, "...");
    taken.action = FailureAction::BackUp;
    taken.path = "/s/a.json";
    taken.detail = "a.1";
    taken.detail_last = "a.100";
    EXPECT_EQ(failure_text(marked, taken),
              "failure_back_up(path=/s/a.json;why=failure_names_taken(first=a.1;last=a.100;);)");

    Failure kept = make_failure(FailureKind::NoCopyKept, "...");
    kept.action = FailureAction::Write;
    kept.path = "/s/a.json";
    // Unlike the System case, the reason goes into the kind's own text first, and only the result
    // becomes the action's why.
    kept.reason = "full";
    EXPECT_EQ(failure_text(marked, kept),
              "failure_write(path=/s/a.json;why=failure_no_copy_kept(reason=full;);)");

    // Without an action the kind's text alone; Other and a system failure without its reason
    // by their description.
    EXPECT_EQ(failure_text(marked, out_of_memory_failure()), "failure_out_of_memory()");
    EXPECT_EQ(failure_text(marked, make_failure("odd")), "odd");
    EXPECT_EQ(failure_text(marked, make_failure(FailureKind::System, "as said")), "as said");

    // A table without the failure's texts gives their keys: the description stands instead.
    const TextSource keys_only = [](std::string_view key, const Args&) { return std::string(key); };
    // A lookup that returns its own key counts as a missing text. The description already names
    // the path and the reason, so it replaces the whole sentence, not just the missing part.
    EXPECT_EQ(failure_text(keys_only, denied), denied.description);
    EXPECT_EQ(failure_text(keys_only, taken), taken.description);
    EXPECT_EQ(failure_text(keys_only, out_of_memory_failure()), kOutOfMemoryText);
    // Only the action's text is missing in this table; failure_no_copy_kept is still found.
    // Showing that inner text alone would lose the path, so the description is expected here too.
    const TextSource no_actions = [](std::string_view key, const Args& values) {
        return key.starts_with("failure_write") ? std::string(key) : marked(key, values);
    };
    EXPECT_EQ(failure_text(no_actions, kept), kept.description);
}

}  // namespace
}  // namespace showdoc

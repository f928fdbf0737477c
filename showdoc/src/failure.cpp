/*
 * Turns exceptions and Failure records into text for the user. failure_of rethrows a captured
 * exception to sort it by type, while failure_text builds a sentence in two lookups through the
 * caller's TextSource: first the reason for the failure's kind, then the action's sentence around
 * that reason. Where a lookup gives nothing, the English description stored in the failure stands
 * in. The action table also supplies the English words with which path_failure starts that
 * description.
 */
#include <new>
#include <stdexcept>

#include "files_internal.h"
#include "showdoc/failure_text.h"
#include "showdoc/result.h"

namespace showdoc {

Failure out_of_memory_failure() {
    return make_failure(FailureKind::OutOfMemory, std::string(kOutOfMemoryText));
}

Failure failure_of(const std::exception_ptr& thrown) {
    // Rethrowing a null exception_ptr is undefined behaviour, so an empty one is answered before
    // the try.
    if (!thrown)
        return {};
    try {
        // Rethrowing is the standard way to get at the type behind an exception_ptr; the handlers
        // below do the sorting.
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the std::exception one, its base class, which would
        // otherwise catch bad_alloc and lose the OutOfMemory kind.
        return out_of_memory_failure();
    } catch (const std::exception& e) {
        return make_failure(e.what());
    } catch (...) {
        return make_failure("unexpected failure");
    }
}

namespace {

// The kind's text; empty for Other.
std::string kind_text(const TextSource& texts, const Failure& failure) {
    switch (failure.kind) {
        case FailureKind::Other:
            return {};
        case FailureKind::System:
            // The system's own words are passed on as they are, without a lookup.
            return failure.reason;
        case FailureKind::OutOfMemory:
            return texts("failure_out_of_memory", {});
        case FailureKind::Syntax:
            return texts(
                "failure_syntax",
                {{"line", failure.line}, {"column", failure.column}, {"reason", failure.reason}});
        case FailureKind::IsFolder:
            return texts("failure_is_folder", {});
        case FailureKind::NotRegularFile:
            return texts("failure_not_regular_file", {});
        case FailureKind::SymbolicLink:
            return texts("failure_symbolic_link", {});
        case FailureKind::ReadOnly:
            return texts("failure_read_only", {});
        case FailureKind::FolderMissing:
            return texts("failure_folder_missing", {{"folder", failure.detail}});
        case FailureKind::ChangedMeanwhile:
            return texts("failure_changed_meanwhile", {});
        case FailureKind::OldContentsUnreadable:
            return texts("failure_old_contents_unreadable", {{"reason", failure.reason}});
        case FailureKind::NoCopyKept:
            return texts("failure_no_copy_kept", {{"reason", failure.reason}});
        case FailureKind::BadStamp:
            return texts("failure_bad_stamp", {{"stamp", failure.detail}});
        case FailureKind::NamesTaken:
            // backup_names_taken fills these two with the first and last name tried.
            return texts("failure_names_taken",
                         {{"first", failure.detail}, {"last", failure.detail_last}});
        case FailureKind::NoCueList:
            return texts("failure_no_cue_list", {});
    }
    return {};
}

// Each action on a path: its key in the language tables and its English words.
struct ActionWords {
    FailureAction action;
    std::string_view key;
    std::string_view words;
};

// An action without a row here gets no words from action_words, and failure_text then gives the
// reason alone, without the path.
constexpr ActionWords kActions[] = {
    {FailureAction::Read, "failure_read", "cannot read"},
    {FailureAction::Write, "failure_write", "cannot write"},
    {FailureAction::WriteBackup, "failure_write_backup", "cannot write the backup"},
    {FailureAction::BackUp, "failure_back_up", "cannot write a backup of"},
    {FailureAction::List, "failure_list", "cannot list"},
    {FailureAction::Delete, "failure_delete", "cannot delete"},
};

const ActionWords* find_action(FailureAction action) {
    for (const ActionWords& known : kActions) {
        if (known.action == action)
            return &known;
    }
    return nullptr;
}

}  // namespace

std::string_view action_words(FailureAction action) {
    const ActionWords* known = find_action(action);
    return known != nullptr ? known->words : std::string_view();
}

// For ReadOnly on Write, "failure_read_only" gives why, which then fills "failure_write" along
// with the path. If either text is lacking, the result is the description, such as "cannot write
// 'a.json': file is read-only".
std::string failure_text(const TextSource& texts, const Failure& failure) {
    // A table that lacks a text gives its key: nothing, so that the description stands instead.
    const TextSource held = [&texts](std::string_view key, const Args& values) {
        std::string text = texts(key, values);
        return text == key ? std::string() : text;
    };
    const std::string why = kind_text(held, failure);
    // Also taken for kind Other and for a System failure with an empty reason.
    if (why.empty())
        return failure.description;
    const ActionWords* action = find_action(failure.action);
    if (action == nullptr)
        return why;
    std::string text = held(action->key, {{"path", failure.path}, {"why", why}});
    return text.empty() ? failure.description : text;
}

}  // namespace showdoc

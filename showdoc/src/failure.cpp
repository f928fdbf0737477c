#include <new>
#include <stdexcept>

#include "showdoc/failure_text.h"
#include "showdoc/result.h"

namespace showdoc {

Failure out_of_memory_failure() {
    return make_failure(FailureKind::OutOfMemory, std::string(kOutOfMemoryText));
}

Failure failure_of(const std::exception_ptr& thrown) {
    if (!thrown)
        return {};
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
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
            return texts("failure_names_taken",
                         {{"first", failure.detail}, {"last", failure.detail_last}});
        case FailureKind::NoKeepStamp:
            return texts("failure_no_keep_stamp", {});
        case FailureKind::NoCueList:
            return texts("failure_no_cue_list", {});
    }
    return {};
}

std::string_view action_key(FailureAction action) {
    switch (action) {
        case FailureAction::None:
            break;
        case FailureAction::Read:
            return "failure_read";
        case FailureAction::Write:
            return "failure_write";
        case FailureAction::WriteBackup:
            return "failure_write_backup";
        case FailureAction::BackUp:
            return "failure_back_up";
        case FailureAction::List:
            return "failure_list";
        case FailureAction::Delete:
            return "failure_delete";
    }
    return {};
}

}  // namespace

std::string failure_text(const TextSource& texts, const Failure& failure) {
    std::string why = kind_text(texts, failure);
    if (why.empty())
        return failure.description;
    const std::string_view key = action_key(failure.action);
    if (key.empty())
        return why;
    return texts(key, {{"path", failure.path}, {"why", why}});
}

}  // namespace showdoc

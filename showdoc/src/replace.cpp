#include "showdoc/replace.h"

#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "files_internal.h"
#include "files_platform.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

ReplaceOutcome failed(ReplaceResult result, Failure failure) {
    ReplaceOutcome outcome;
    outcome.result = result;
    outcome.failure = std::move(failure);
    return outcome;
}

// A failure of the write or of its check: the file changed meanwhile, or couldn't be written.
ReplaceOutcome write_failed(Failure failure) {
    // Decided before the return below moves the failure away.
    const ReplaceResult result =
        changed_meanwhile(failure) ? ReplaceResult::ChangedMeanwhile : ReplaceResult::WriteFailed;
    return failed(result, std::move(failure));
}

// Steps 1 and 2: the state the file is replaced in, once the write's checks passed; or the
// outcome of a check that failed.
// With a lock held, the state is the locked file's.
std::variant<FileVersion, ReplaceOutcome> checked_state(const FileTarget& target,
                                                        const ReplaceOptions& options,
                                                        const FileLock* lock = nullptr) {
    if (options.expected) {
        if (Status writable = check_replace(target, &*options.expected); !writable)
            return write_failed(writable.failure());
        return *options.expected;
    }
    if (Status writable = check_replace(target); !writable)
        return write_failed(writable.failure());
    if (lock != nullptr && lock->held())
        return lock->version();
    Result<FileVersion> state = file_version(target);
    if (!state)
        return write_failed(state.failure());
    return *state;
}

// Finds the file a path names, once, and hands it to act; a path that can't be followed fails
// the write.
template <typename Act>
ReplaceOutcome on_target(const fs::path& file, const Act& act) {
    try {
        FileTarget target;
        if (const std::error_code ec = find_target(file, target))
            return write_failed(unfound_failure(file, FailureAction::Write, ec));
        return act(target);
    } catch (const std::bad_alloc&) {
        return failed(ReplaceResult::WriteFailed, out_of_memory_failure());
    }
}

}  // namespace

ReplaceOutcome replace_with_backup(const FileTarget& target, const Producer& produce,
                                   const ReplaceOptions& options) {
    const fs::path& file = target.given;
    // What running out of memory fails: the step it happens in.
    ReplaceResult step = ReplaceResult::WriteFailed;
    ReplaceOutcome outcome;
    try {
        // Held from the state check until after the replace: another of our programs replacing
        // the file waits here, and then finds this one's version.
        const FileLock lock = lock_file(target.file);
        std::variant<FileVersion, ReplaceOutcome> state = checked_state(target, options, &lock);
        if (ReplaceOutcome* refused = std::get_if<ReplaceOutcome>(&state))
            return std::move(*refused);
        const FileVersion& version = std::get<FileVersion>(state);

        if (options.backup && version.exists) {
            step = ReplaceResult::BackupFailed;
            Result<Backup> made =
                write_backup(target, options.backup->time, options.backup->number);
            if (!made)
                return failed(ReplaceResult::BackupFailed, made.failure());
            outcome.backup = std::move(made->path);
            step = ReplaceResult::WriteFailed;
        }
        if (options.before_replace)
            options.before_replace(file);
        Place copy;
        if (Status written =
                replace_file_streaming(target, produce, &version, options.access_like, &copy);
            !written) {
            if (changed_meanwhile(written.failure()) && !outcome.backup.empty()) {
                // From the folder it was made in, whatever is at its path now.
                static_cast<void>(
                    platform::remove_file(*target.named.folder, outcome.backup.filename()));
                outcome.backup.clear();
            }
            outcome.result = write_failed(written.failure()).result;
            outcome.failure = written.failure();
            return outcome;
        }
        // A backup holds the same old contents as the copy a write in place kept: only one stays.
        // The copy goes from the folder it was kept in, whatever is at its path now.
        if (copy.folder && !outcome.backup.empty())
            static_cast<void>(platform::remove_file(*copy.folder, copy.name));
        else
            outcome.old_contents = std::move(copy.path);
        outcome.result = ReplaceResult::Replaced;
        return outcome;
    } catch (const std::bad_alloc&) {
        // A backup made before stays, as after any write that failed once it was made.
        outcome.result = step;
        outcome.failure = out_of_memory_failure();
        return outcome;
    }
}

ReplaceOutcome replace_with_backup(const fs::path& file, std::string_view bytes,
                                   const ReplaceOptions& options) {
    return on_target(file, [&](const FileTarget& target) {
        return replace_with_backup(target, bytes_producer(bytes), options);
    });
}

ReplaceOutcome replace_with_backup(const fs::path& file, const Value& document,
                                   FinalLineEnd final_line_end, const ReplaceOptions& options) {
    return on_target(file, [&](const FileTarget& target) {
        return replace_with_backup(target, json_producer(document, final_line_end), options);
    });
}

ReplaceOutcome check_replace_with_backup(const FileTarget& target, const ReplaceOptions& options) {
    try {
        if (options.before_replace)
            options.before_replace(target.given);
        std::variant<FileVersion, ReplaceOutcome> state = checked_state(target, options);
        if (ReplaceOutcome* refused = std::get_if<ReplaceOutcome>(&state))
            return std::move(*refused);
        if (options.backup && std::get<FileVersion>(state).exists) {
            if (Status backup = check_backup(target, options.backup->time, options.backup->number);
                !backup)
                return failed(ReplaceResult::BackupFailed, backup.failure());
        }
        return {ReplaceResult::Replaced, {}, {}, {}};
    } catch (const std::bad_alloc&) {
        return failed(ReplaceResult::WriteFailed, out_of_memory_failure());
    }
}

namespace {

// Hands act the target a file read for the replace was found as, with the state it was read in
// as the one expected.
template <typename Act>
ReplaceOutcome on_read_file(const ShowFile& file, const ReplaceOptions& options, const Act& act) {
    try {
        ReplaceOptions read = options;
        read.expected = file.version();
        return act(target_of(file), read);
    } catch (const std::bad_alloc&) {
        return failed(ReplaceResult::WriteFailed, out_of_memory_failure());
    }
}

}  // namespace

ReplaceOutcome replace_with_backup(const ShowFile& file, const Value& document,
                                   FinalLineEnd final_line_end, const ReplaceOptions& options) {
    return on_read_file(file, options, [&](const FileTarget& target, const ReplaceOptions& read) {
        return replace_with_backup(target, json_producer(document, final_line_end), read);
    });
}

ReplaceOutcome check_replace_with_backup(const ShowFile& file, const ReplaceOptions& options) {
    return on_read_file(file, options, [](const FileTarget& target, const ReplaceOptions& read) {
        return check_replace_with_backup(target, read);
    });
}

ReplaceOutcome check_replace_with_backup(const fs::path& file, const ReplaceOptions& options) {
    return on_target(
        file, [&](const FileTarget& target) { return check_replace_with_backup(target, options); });
}

}  // namespace showdoc

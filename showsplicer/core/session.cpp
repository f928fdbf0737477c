#include "showsplicer/core/session.h"

#include <atomic>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/replace.h"
#include "showdoc/restore.h"
#include "showdoc/targets.h"

namespace showsplicer {

namespace fs = std::filesystem;

namespace {

struct Read {
    LoadOutcome outcome;
    showdoc::Document document;
};

// The document read_document reads, prepared; reading it runs out of memory as any failure.
template <typename ReadDocument>
Read read_show(const ReadDocument& read_document, bool (*prepare)(showdoc::Value&)) {
    try {
        showdoc::Result<showdoc::Document> read = read_document();
        if (!read) {
            return {{LoadProblem::Unreadable, read.failure()}, showdoc::Document()};
        }
        Read out{{}, std::move(read).value()};
        if (!prepare(out.document.root())) {
            out.outcome.problem = LoadProblem::NotAShow;
        }
        return out;
    } catch (const std::bad_alloc&) {
        // What was read is gone again by now.
        return {{LoadProblem::Unreadable, showdoc::out_of_memory_failure()}, showdoc::Document()};
    }
}

// The entry's text when it differs from the one filled in.
std::optional<std::string> edited(const std::string& text, const std::string& filled) {
    return text != filled ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

TransferSession::TransferSession(const showdoc::Clock& clock) : clock_(clock) {}

LoadOutcome TransferSession::load_source(const fs::path& path) {
    last_copied_.reset();
    Read read = read_show([&path] { return showdoc::read_json(path); }, prepare_show);
    source_valid_ = read.outcome.ok();
    source_problem_ = read.outcome.problem;
    source_ = source_valid_ ? std::move(read.document) : showdoc::Document();
    return read.outcome;
}

LoadOutcome TransferSession::load(Side side, const fs::path& path) {
    return side == Side::Source ? load_source(path) : load_target(path);
}

LoadOutcome TransferSession::load_target(const fs::path& path) {
    last_save_.reset();
    last_copied_.reset();
    // The state of the bytes read, taken from the file they are read from: a change after it,
    // or another file put at the path, is seen by the save.
    std::optional<showdoc::FileVersion> version;
    Read read = read_show(
        [&]() -> showdoc::Result<showdoc::Document> {
            showdoc::Result<showdoc::ShowFile> file = showdoc::open_for_replace(path);
            if (!file)
                return file.failure();
            version = file->version();
            return showdoc::read_json(*file);
        },
        prepare_target_show);
    if (read.outcome.ok()) {
        try {
            TargetEntries texts = target_entries(show_of(read.document.root()));
            target_path_ = path;
            entry_texts_ = std::move(texts);
        } catch (const std::bad_alloc&) {
            read = {{LoadProblem::Unreadable, showdoc::out_of_memory_failure()},
                    showdoc::Document()};
        }
    }
    target_valid_ = read.outcome.ok();
    if (!target_valid_) {
        forget_target();
        return read.outcome;
    }
    target_ = std::move(read.document);
    target_fingerprint_ = fingerprint_of(target_.source_text());
    target_version_ = version;
    return read.outcome;
}

void TransferSession::forget_source() {
    last_copied_.reset();
    source_valid_ = false;
    source_problem_ = LoadProblem::Unreadable;
    source_ = showdoc::Document();
}

void TransferSession::forget_target() {
    last_save_.reset();
    last_copied_.reset();
    target_valid_ = false;
    target_ = showdoc::Document();
    target_path_.clear();
    target_fingerprint_ = {};
    target_version_.reset();
    entry_texts_ = {};
}

void TransferSession::forget(Side side) {
    if (side == Side::Source) {
        forget_source();
    } else {
        forget_target();
    }
}

EntryEdits TransferSession::edited_entries(const TargetEntries& texts) const {
    return {edited(texts.name, entry_texts_.name), edited(texts.id, entry_texts_.id),
            edited(texts.description, entry_texts_.description)};
}

const showdoc::Object& TransferSession::source_show() const {
    return show_of(source_.root());
}

const showdoc::Object& TransferSession::target_show() const {
    return show_of(target_.root());
}

const showdoc::Array& TransferSession::source_cues() const {
    static const showdoc::Document none = [] {
        showdoc::Document d;
        d.root().set_array();
        return d;
    }();
    return source_valid_ ? cues_of(source_.root()) : none.root().as_array();
}

bool TransferSession::copies_last_ones_again(const std::vector<std::size_t>& ticked) const {
    return last_copied_ && !ticked.empty() && ticked_once(ticked) == last_copied_->cues;
}

SaveQuestions TransferSession::save_questions(const fs::path& output,
                                              const std::vector<std::size_t>& ticked) const {
    SaveQuestions questions;
    if (!target_valid_) {
        return questions;
    }
    questions.copies_again =
        copies_last_ones_again(ticked) && showdoc::same_file(output, last_copied_->file);
    // Taken before the file is looked at: a change after it is seen by the save, one before it
    // by the questions.
    if (const showdoc::Result<showdoc::FileVersion> state = showdoc::file_version(output)) {
        questions.output_state = *state;
    }
    if (showdoc::same_file(output, target_path_)) {
        questions.target_changed_on_disk = !file_matches(output, target_fingerprint_);
        return questions;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    questions.replaces_other_file = !ec && fs::exists(status) && !fs::is_directory(status);
    return questions;
}

bool TransferSession::unsaved_work(const std::vector<std::size_t>& ticked,
                                   const TargetEntries& texts) const {
    const bool cues = source_valid_ && !ticked.empty() && !copies_last_ones_again(ticked);
    if (cues) {
        return true;
    }
    if (!target_valid_) {
        return false;
    }
    const EntryEdits edits = edited_entries(texts);
    return edits.name || edits.id || edits.description;
}

SaveOutcome TransferSession::save(const SaveRequest& request) {
    SaveOutcome outcome;
    if (!source_valid_ || !target_valid_) {
        outcome.failure = showdoc::make_failure("no valid source show and target show are loaded");
        return outcome;
    }

    try {
        return save_staged(request);
    } catch (const std::bad_alloc&) {
        // Thrown before the write: the staged copy is gone, nothing was changed.
        outcome.result = SaveResult::WriteFailed;
        outcome.failure = showdoc::out_of_memory_failure();
        return outcome;
    }
}

SaveOutcome TransferSession::save_staged(const SaveRequest& request) {
    SaveOutcome outcome;
    // Everything happens on a copy until the file is written; what changes after the write is
    // made ready before it.
    showdoc::Document staged = target_.clone();
    outcome.transfer =
        apply_transfer(staged.root(), source_cues(), request.ticked, request.entries);
    fs::path saved_path = request.output;
    // The texts the entries hold once saved: the edited ones as given, the others as they were.
    const EntryEdits& edits = request.entries;
    TargetEntries saved_texts{edits.name.value_or(entry_texts_.name),
                              edits.id.value_or(entry_texts_.id),
                              edits.description.value_or(entry_texts_.description)};

    // The order of the steps, and a refused write leaving no backup behind, are
    // replace_with_backup's.
    showdoc::ReplaceOptions options;
    // Reserved until the save is done: no other run, save or restore of ours takes the stamp.
    showdoc::StampReservation reservation;
    if (request.make_backup) {
        reservation =
            showdoc::reserve_run_stamp({request.output}, showdoc::backup_stamp(clock_.now()));
        options.backup = reservation.stamp();
    }
    options.before_replace = before_replace_;
    if (request.expected) {
        options.expected = request.expected;
    } else if (target_version_ && showdoc::same_file(request.output, target_path_)) {
        options.expected = target_version_;
    }
    showdoc::ReplaceOutcome replaced = showdoc::replace_with_backup(
        request.output, staged.root(), showdoc::FinalLineEnd::No, options);
    if (!replaced.backup.empty()) {
        // The backups dialog tells a save's backup from an undo's by this note.
        showdoc::note_run_kind(replaced.backup, showdoc::RunKind::Save);
        outcome.backup = std::move(replaced.backup);
    }
    if (!replaced.old_contents.empty())
        outcome.old_contents = std::move(replaced.old_contents);
    if (replaced.result != showdoc::ReplaceResult::Replaced) {
        outcome.result = replaced.result == showdoc::ReplaceResult::BackupFailed
                             ? SaveResult::BackupFailed
                             : SaveResult::WriteFailed;
        outcome.failure = std::move(replaced.failure);
        return outcome;
    }

    // The file is written: from here on nothing may fail (but the optional last save, which is
    // then left empty: no undo is offered rather than a wrong one).
    target_ = std::move(staged);
    target_path_.swap(saved_path);
    std::swap(entry_texts_, saved_texts);
    outcome.result = SaveResult::Saved;
    last_save_.reset();
    last_copied_.reset();
    try {
        last_copied_ = CopiedCues{request.output, ticked_once(request.ticked)};
    } catch (const std::bad_alloc&) {
        // Not known: the next save of the same cues isn't asked about.
    }
    if (outcome.backup) {
        try {
            last_save_ = LastSave{request.output, *outcome.backup};
        } catch (const std::bad_alloc&) {
        }
    }
    // The file as written is what the next save compares with. Should it not be readable, no
    // fingerprint matches it, and the next save asks first.
    target_fingerprint_ = {};
    target_version_.reset();
    try {
        // The state first: a change after it is seen by the next save.
        if (const showdoc::Result<showdoc::FileVersion> state =
                showdoc::file_version(request.output)) {
            target_version_ = *state;
        }
        if (const showdoc::Result<Fingerprint> saved = fingerprint_file(request.output)) {
            target_fingerprint_ = *saved;
        }
    } catch (const std::bad_alloc&) {
        // No fingerprint: the next save asks first.
    }
    return outcome;
}

bool TransferSession::last_save_changed_on_disk() const {
    return last_save_ && !file_matches(last_save_->file, target_fingerprint_);
}

showdoc::RestoreFileOutcome TransferSession::undo_last_save() {
    if (!last_save_) {
        showdoc::RestoreFileOutcome nothing;
        nothing.result = showdoc::RestoreFileResult::NoBackup;
        return nothing;
    }
    showdoc::RestoreRequest request;
    request.kind = showdoc::RunKind::Undo;
    request.files = {{last_save_->file, {}, last_save_->backup}};
    request.before_replace = before_replace_;
    const showdoc::Restore restore(std::move(request), showdoc::backup_stamp(clock_.now()));
    showdoc::RestoreFileOutcome outcome;
    const std::atomic<bool> no_stop{false};
    restore.run(1, no_stop,
                [&outcome](const showdoc::RestoreFileOutcome& done) { outcome = done; });
    switch (outcome.result) {
        case showdoc::RestoreFileResult::Unreadable:
        case showdoc::RestoreFileResult::BackupFailed:
        case showdoc::RestoreFileResult::WriteFailed:
            break;  // nothing changed: the undo may be tried again
        default:
            // The file no longer holds what the save copied into it.
            last_save_.reset();
            last_copied_.reset();
            break;
    }
    return outcome;
}

}  // namespace showsplicer

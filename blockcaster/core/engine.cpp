#include "blockcaster/core/engine.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "blockcaster/core/cuelist.h"
#include "showdoc/backups.h"
#include "showdoc/batch_report.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/replace.h"
#include "showdoc/workers.h"

namespace blockcaster {

namespace {

namespace fs = std::filesystem;

FileResult file_result(showdoc::ReplaceResult replaced) {
    switch (replaced) {
        case showdoc::ReplaceResult::Replaced:
            return FileResult::Changed;
        case showdoc::ReplaceResult::BackupFailed:
            return FileResult::BackupFailed;
        case showdoc::ReplaceResult::ChangedMeanwhile:
            return FileResult::ChangedMeanwhile;
        case showdoc::ReplaceResult::WriteFailed:
            break;
    }
    return FileResult::WriteFailed;
}

// One file of a run; never throws.
FileOutcome process_file(const fs::path& file, const showdoc::Value& block,
                         const RunRequest& request, const showdoc::BackupStamp& stamp) {
    FileOutcome outcome;
    outcome.file = file;
    outcome.dry_run = request.dry_run;
    // What an unexpected failure (out of memory) counts as at each step.
    FileResult failing = FileResult::Unreadable;
    const auto fail = [&outcome](FileResult result, showdoc::Failure failure) {
        outcome.result = result;
        outcome.failure = std::move(failure);
        return outcome;
    };
    try {
        // Found, opened and read once, its state taken from the open file before the read: the
        // replace works on that file and finds any change after the open, during the read
        // included.
        showdoc::Result<showdoc::ShowFile> show = showdoc::open_for_replace(file);
        if (!show)
            return fail(FileResult::Unreadable, show.failure());
        showdoc::Result<showdoc::Document> read = showdoc::read_json(*show);
        if (!read)
            return fail(FileResult::Unreadable, read.failure());
        showdoc::Document& document = *read;
        const std::optional<CueListLocation> location = find_cue_list(document.root());
        if (!location) {
            outcome.result = FileResult::NoCueList;
            return outcome;
        }
        failing = FileResult::WriteFailed;
        for (showdoc::Value& cue : *location->cues) {
            if (!cue.is_object())
                continue;
            cue.as_object().set_copy(request.target_key, block);
            ++outcome.cues;
        }
        outcome.cuepath = location->path;

        showdoc::ReplaceOptions options;
        if (request.make_backup)
            options.backup = stamp;
        options.before_replace = request.before_replace;
        showdoc::ReplaceOutcome replaced =
            request.dry_run ? showdoc::check_replace_with_backup(*show, options)
                            : showdoc::replace_with_backup(*show, document.root(),
                                                           showdoc::FinalLineEnd::Yes, options);
        outcome.result = file_result(replaced.result);
        outcome.failure = std::move(replaced.failure);
        outcome.backup = std::move(replaced.backup);
        outcome.old_contents = std::move(replaced.old_contents);
        outcome.backup_renamed =
            !outcome.backup.empty() &&
            outcome.backup != showdoc::backup_path(file, stamp.time, stamp.number);
    } catch (...) {
        // Its document and copies are gone by now: there is memory for the description.
        return fail(failing, showdoc::failure_of(std::current_exception()));
    }
    return outcome;
}

// The text after ".bak." in the name of a file's backup: the run's stamp, unless the name with it
// was taken and the backup got another number; nothing when it made none.
std::optional<std::string> backup_stamp_of(const RunResult& run, const FileOutcome& outcome) {
    if (outcome.backup.empty())
        return std::nullopt;
    if (!outcome.backup_renamed)
        return run.report.stamp.text();
    if (const auto backup = showdoc::parse_backup_name(outcome.backup))
        return backup->stamp.text();
    return std::nullopt;
}

void tally(RunResult& run, const FileOutcome& outcome) {
    if (std::optional<std::string> text = backup_stamp_of(run, outcome)) {
        if (std::find(run.backup_stamps.begin(), run.backup_stamps.end(), *text) ==
            run.backup_stamps.end())
            run.backup_stamps.push_back(std::move(*text));
    }
    showdoc::BatchReport& report = run.report;
    switch (outcome.result) {
        case FileResult::Changed:
            ++report.written;
            run.cues += outcome.cues;
            if (!outcome.backup.empty())
                run.backed_up.push_back({outcome.file, outcome.backup});
            break;
        case FileResult::NoCueList:
            ++report.skipped;
            break;
        case FileResult::Unreadable:
            ++report.unreadable;
            break;
        case FileResult::BackupFailed:
            ++report.backup_failed;
            break;
        case FileResult::WriteFailed:
            ++report.write_failed;
            break;
        case FileResult::ChangedMeanwhile:
            ++report.changed_meanwhile;
            break;
    }
}

}  // namespace

RunResult run_propagation(const RunRequest& request, const showdoc::Value& block,
                          const showdoc::Clock& clock, const std::atomic<bool>& stop,
                          const FileObserver& on_file) {
    RunResult run;
    showdoc::BatchReport& report = run.report;
    report.dry_run = request.dry_run;
    run.make_backup = request.make_backup;
    const std::string now = showdoc::backup_stamp(clock.now());
    // Taken once, before the first backup: never one that an earlier run left in these folders,
    // and reserved there until the run is done, so that no other run, save or restore of ours
    // takes it meanwhile. A dry run creates nothing, a reservation neither.
    const showdoc::StampReservation reservation =
        !request.make_backup || request.files.empty()
            ? showdoc::StampReservation(showdoc::BackupStamp{now, 1})
        : request.dry_run ? showdoc::StampReservation(showdoc::new_run_stamp(request.files, now))
                          : showdoc::reserve_run_stamp(request.files, now);
    const showdoc::BackupStamp& stamp = reservation.stamp();
    report.stamp = stamp;
    report.total = request.files.size();

    // The backups dialog tells a run's backups from an undo's or a restore's by this note.
    showdoc::RunKindNotes notes(showdoc::RunKind::Run);
    // Out of memory for the report's lists fails the run as on_file's exceptions do.
    const showdoc::OrderedBatch batch = showdoc::for_each_in_order<FileOutcome>(
        request.workers, request.files.size(), [&stop] { return !stop.load(); },
        [&](std::size_t index) {
            FileOutcome outcome = process_file(request.files[index], block, request, stamp);
            outcome.index = index;
            return outcome;
        },
        [&](FileOutcome&& outcome) {
            if (!request.dry_run)
                notes.backup_made(outcome.backup);
            tally(run, outcome);
            if (on_file)
                on_file(outcome);
        });
    report.ended(batch);
    return run;
}

}  // namespace blockcaster

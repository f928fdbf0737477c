/*
 * Keeps the backup runs of one folder and their display rows as two parallel lists, so that a row
 * number picks the run behind it. Both stay empty until list() succeeds, and until then run_at and
 * restore_choice give nothing. The questions and the restore request are built from that stored
 * listing, not from a fresh one.
 */
#include "blockcaster/core/backups_list.h"

#include <utility>

namespace blockcaster {

std::string run_time_text(const showdoc::BackupRun& run, const LocalForms& forms) {
    const std::optional<showdoc::LocalTime> time = showdoc::time_of_stamp(run.stamp.time);
    return time ? forms.date_time(*time) : run.stamp.text();
}

BackupsList::BackupsList(const PropagationSession& session, const Lang& lang, LocalForms forms)
    : session_(session),
      lang_(lang),
      forms_(std::move(forms)),
      folder_(session.folder() != nullptr ? *session.folder() : std::filesystem::path()) {}

std::optional<std::string> BackupsList::list() {
    showdoc::Result<FolderRuns> found = session_.backup_runs();
    if (!found)
        return backups_unreadable_text(lang_, folder_, found.failure());
    // Built before either member changes and while found still holds the runs: an exception here
    // leaves the old runs and rows matching.
    std::vector<std::string> rows = backup_run_rows(
        lang_, *found, [this](const showdoc::BackupRun& run) { return run_time_text(run, forms_); },
        forms_.size);
    listed_ = std::move(*found);
    rows_ = std::move(rows);
    return std::nullopt;
}

// The pointer goes into listed_, so it must not be kept past the next list(). With three runs, row
// 2 gives the last; -1 and 3 give null.
const showdoc::BackupRun* BackupsList::run_at(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.runs.size() ||
        static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    return &listed_.runs[static_cast<std::size_t>(row)];
}

std::optional<BackupsList::RestoreChoice> BackupsList::restore_choice(int row) const {
    const showdoc::BackupRun* run = run_at(row);
    if (run == nullptr)
        return std::nullopt;
    // Half made: some of its files changed, others not backed up yet.
    if (showdoc::stamp_reserved(folder_, run->stamp))
        return RestoreChoice{{}, {}, restore_run_in_progress(lang_, run_time_text(*run, forms_))};
    return RestoreChoice{
        restore_run_question(lang_, run->files.size(), run_time_text(*run, forms_)),
        restore_run_request(folder_, *run), std::nullopt};
}

Message BackupsList::delete_question(const std::vector<int>& rows) const {
    return delete_runs_question(lang_, rows_, listed_, rows, forms_.size);
}

// Leaves listed_ and rows_ as they were, so deleted runs stay listed until list() is called again.
DeletedRunsTexts BackupsList::delete_chosen(const std::vector<int>& rows) const {
    return deleted_runs_texts(lang_, rows_, delete_runs(folder_, listed_, rows));
}

}  // namespace blockcaster

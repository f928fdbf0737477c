/*
 * Holds the state between choosing a source and showing a run's results, and turns it into a
 * self-contained run. Source and folder can be opened in either order, since both paths end by
 * marking the source among the files. Preparing a run copies the paths, block and label out of the
 * session; outcomes come back later and are matched to rows by index and path. The session takes
 * no lock, so a call that changes it must not overlap with another call.
 */
#include "blockcaster/core/session.h"

#include <exception>
#include <new>
#include <utility>

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/undo.h"
#include "showdoc/targets.h"

namespace blockcaster {

namespace fs = std::filesystem;

showdoc::Status PropagationSession::load_source(const fs::path& path) {
    std::optional<SourceShow> loaded;
    try {
        showdoc::Result<SourceShow> read = load_source_show(path);
        if (!read)
            return read.failure();
        loaded.emplace(std::move(read).value());
    } catch (const std::bad_alloc&) {
        // Rethrown ahead of the catch-all, which would otherwise turn running out of memory into
        // an ordinary failure.
        throw;
    } catch (...) {
        return showdoc::failure_of(std::current_exception());
    }
    // Nothing below allocates: the source loaded before stays until the new one is complete.
    source_ = std::move(loaded);
    // Set without a look at the list's size; prepare_run compares the index with it, so an empty
    // cue list gives no run.
    cue_ = 0;
    mark_source();
    results_.clear();
    return {};
}

const fs::path* PropagationSession::source_path() const {
    return source_ ? &source_->path : nullptr;
}

const showdoc::Array* PropagationSession::source_cues() const {
    return source_ ? source_->cues : nullptr;
}

const std::string& PropagationSession::source_cues_path() const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::string none;
    return source_ ? source_->cues_path : none;
}

// The index is stored unchecked; prepare_run tests it against the cue list before using it.
void PropagationSession::choose_cue(std::optional<std::size_t> index) {
    cue_ = index;
    results_.clear();
}

FolderOutcome PropagationSession::open_folder(const fs::path& folder) {
    if (!showdoc::is_target_folder(folder))
        return {FolderProblem::NotAFolder, {}};
    showdoc::Result<std::vector<fs::path>> listed = showdoc::list_target_files(folder);
    if (!listed)
        return {FolderProblem::Unlisted, listed.failure()};
    std::vector<TargetRow> rows;
    rows.reserve(listed->size());
    for (fs::path& file : *listed)
        rows.push_back({std::move(file), false});
    // Copying a path can throw, so the copy is made before any member changes; the two moves then
    // replace folder and list together.
    std::optional<fs::path> chosen = folder;
    folder_ = std::move(chosen);
    files_ = std::move(rows);
    mark_source();
    results_.clear();
    return {};
}

void PropagationSession::forget_folder() {
    folder_.reset();
    files_.clear();
    results_.clear();
}

const fs::path* PropagationSession::folder() const {
    return folder_ ? &*folder_ : nullptr;
}

void PropagationSession::mark_source() {
    // Without a source the test stops before the dereference, and each row's mark is cleared.
    for (TargetRow& row : files_)
        row.is_source = source_ && showdoc::same_file(row.file, source_->path);
}

RunMissing PropagationSession::run_missing(const RunForm& form) const {
    // The qualifier is needed because the member of the same name hides the free function. Ticks
    // are counted after filtering: row 7 of a three-file list counts as none.
    return blockcaster::run_missing({source_cues(), cue_, folder_.has_value(),
                                     ticked_files(form.ticked).size(), form.source_group});
}

std::vector<int> PropagationSession::listed_rows(const std::vector<int>& rows) const {
    std::vector<int> listed;
    for (const int row : rows) {
        // Order and repeats are kept: with three files, rows 2, 5, 0 give 2, 0.
        if (row >= 0 && static_cast<std::size_t>(row) < files_.size())
            listed.push_back(row);
    }
    return listed;
}

std::vector<fs::path> PropagationSession::ticked_files(const std::vector<int>& rows) const {
    std::vector<fs::path> files;
    for (const int row : listed_rows(rows))
        files.push_back(files_[static_cast<std::size_t>(row)].file);
    return files;
}

std::optional<PreparedRun> PropagationSession::prepare_run(const RunForm& form) const {
    if (run_missing(form) != RunMissing::None)
        return std::nullopt;
    std::optional<PreparedRun> run = prepare_run(ticked_files(form.ticked), form);
    if (!run)
        return std::nullopt;
    run->folder = *folder_;
    // Filtered by the same function as the files, so both lists share positions, which keep_result
    // relies on. With five files and ticks 4, 9, 1, both hold rows 4 and 1, and outcome index 1
    // means row 1.
    run->rows = listed_rows(form.ticked);
    return run;
}

std::optional<PreparedRun> PropagationSession::prepare_run(std::vector<fs::path> files,
                                                           const RunForm& form) const {
    const showdoc::Array* cues = source_cues();
    if (cues == nullptr || !cue_ || *cue_ >= cues->size())
        return std::nullopt;
    const showdoc::Value* block = source_block((*cues)[*cue_], form.source_group);
    if (block == nullptr)
        return std::nullopt;
    PreparedRun run;
    run.request.files = std::move(files);
    run.request.target_key = std::string(group_key(form.target_group));
    run.request.make_backup = form.make_backup;
    run.request.dry_run = form.dry_run;
    run.request.workers = form.workers;
    run.block = showdoc::Document::copy_of(*block);
    run.source_group = form.source_group;
    run.target_group = form.target_group;
    run.source = source_->path;
    run.cue_label = get_cue_label((*cues)[*cue_], *cue_);
    return run;
}

showdoc::Result<FolderRuns> PropagationSession::backup_runs() const {
    if (!folder_)
        return showdoc::make_failure("no folder was chosen");
    return folder_backup_runs(*folder_);
}

std::optional<int> PropagationSession::keep_result(const PreparedRun& run,
                                                   const FileOutcome& outcome) {
    // A run over given files has no rows, so each of its outcomes ends here.
    if (outcome.index >= run.rows.size())
        return std::nullopt;
    const int row = run.rows[outcome.index];
    if (row < 0 || static_cast<std::size_t>(row) >= files_.size())
        return std::nullopt;
    // A list opened since the run was prepared may hold another file at that row.
    if (outcome.index >= run.request.files.size() ||
        files_[static_cast<std::size_t>(row)].file != run.request.files[outcome.index])
        return std::nullopt;
    // A later outcome for the same row replaces the earlier one, as when a run follows a Check.
    results_.insert_or_assign(row, outcome);
    return row;
}

void PropagationSession::clear_results() {
    results_.clear();
}

StartPaths start_paths(const std::vector<fs::path>& paths) {
    StartPaths opened;
    if (paths.size() == 1 && showdoc::is_target_folder(paths.front())) {
        opened.folder = paths.front();
    } else if (!paths.empty()) {
        opened.source = paths.front();
        // The second path is taken without testing that it is a folder; open_folder does that.
        // With three or more paths only the first is used.
        if (paths.size() == 2)
            opened.folder = paths.back();
    }
    return opened;
}

std::vector<fs::path> run_files(const std::vector<showdoc::TargetFile>& targets,
                                const fs::path& source, std::vector<fs::path>& left_out) {
    std::vector<fs::path> files;
    for (const showdoc::TargetFile& target : targets) {
        // An empty folder marks a file named itself, which stays in the run even when it is the
        // source. Skipped paths are appended to what left_out already holds.
        if (!target.folder.empty() && showdoc::same_file(target.path, source))
            left_out.push_back(target.path);
        else
            files.push_back(target.path);
    }
    return files;
}

}  // namespace blockcaster

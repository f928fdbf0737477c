// One propagation without a window: the source show and the cue chosen in it, the target folder
// and its show files with the mark on the source among them, what a run takes from the form and
// the folder's runs of backups. The window and the command-line tool both work through it; the
// texts they show are theirs (run_text.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blockcaster/core/engine.h"
#include "blockcaster/core/source.h"
#include "blockcaster/core/undo.h"
#include "showdoc/backups.h"
#include "showdoc/result.h"
#include "showdoc/targets.h"
#include "showdoc/value.h"

namespace blockcaster {

// A show file of the target folder, as the file list shows it.
struct TargetRow {
    std::filesystem::path file;
    bool is_source = false;  // the loaded source show (showdoc::same_file)

    friend bool operator==(const TargetRow&, const TargetRow&) = default;
};

// Why a folder did not become the target folder.
enum class FolderProblem {
    None,
    NotAFolder,  // the path (from the command line) names no folder
    Unlisted,    // the folder can't be listed: the system's reason is in `failure`
};

struct FolderOutcome {
    FolderProblem problem = FolderProblem::None;
    showdoc::Failure failure;

    bool ok() const { return problem == FolderProblem::None; }
};

// What a run takes from the window's controls when it is asked for.
struct RunForm {
    std::vector<int> ticked;  // the ticked rows of the file list (PropagationSession::files)
    int source_group = 4;
    int target_group = 4;
    bool make_backup = true;
    bool dry_run = false;
    unsigned workers = 0;  // 0: one per hardware thread
};

// A run ready to start.
struct PreparedRun {
    RunRequest request;
    // The block as loaded, in a document of the run's own: the run may rewrite the source file on
    // disk, never this copy, and its workers read it while the window goes on using the source.
    showdoc::Document block;
    int source_group = 4;
    int target_group = 4;
    std::filesystem::path folder;  // where the files are: the undo command names it
    // Where the block comes from: the source show's path and the chosen cue's label as the cue
    // list shows it (get_cue_label).
    std::filesystem::path source;
    std::string cue_label;
    // The row of each of the request's files in the session's list (PropagationSession::files),
    // in the same order; empty for a run over files given instead of ticked rows.
    std::vector<int> rows;
};

class PropagationSession {
  public:
    // ---------------------------------------------------------------------------------------
    // The source show

    // Reads the show at path as the source (load_source_show); its first cue becomes the chosen
    // one. A failure (any failure but running out of memory, which is thrown) leaves the source
    // loaded before, with its chosen cue, and is returned. The marks on the folder's files follow
    // the new source.
    showdoc::Status load_source(const std::filesystem::path& path);

    // The source's path, its cue list and that list's path text ("show.patternCue"); nothing,
    // nullptr and "" before a source was loaded.
    const std::filesystem::path* source_path() const;
    const showdoc::Array* source_cues() const;
    const std::string& source_cues_path() const;

    // The chosen cue of the source's list: its index, or nothing.
    void choose_cue(std::optional<std::size_t> index);
    std::optional<std::size_t> chosen_cue() const { return cue_; }

    // ---------------------------------------------------------------------------------------
    // The target folder

    // Makes folder the target folder and lists its show files (showdoc::list_target_files), the
    // source marked. A path that names no folder, or a folder that can't be listed, leaves the
    // folder chosen before and its list.
    FolderOutcome open_folder(const std::filesystem::path& folder);
    // No target folder: after running out of memory while opening one.
    void forget_folder();

    const std::filesystem::path* folder() const;
    const std::vector<TargetRow>& files() const { return files_; }

    // ---------------------------------------------------------------------------------------
    // A run

    // The first thing a run of form lacks (run_missing), None when it can start.
    RunMissing run_missing(const RunForm& form) const;
    // The run of form: the files of its ticked rows in list order (rows outside the list are
    // left out), the source block copied, the target group's key. Nothing when it lacks one of
    // run_missing's.
    std::optional<PreparedRun> prepare_run(const RunForm& form) const;
    // The run of form over files instead of the ticked rows (the command line's targets, with no
    // folder of the session: PreparedRun::folder stays empty). Nothing without a source, a chosen
    // cue or its block in the source group.
    std::optional<PreparedRun> prepare_run(std::vector<std::filesystem::path> files,
                                           const RunForm& form) const;

    // ---------------------------------------------------------------------------------------
    // The folder's runs of backups

    // The target folder's runs, newest first, with what each was and its size (folder_backup_runs:
    // the backups of its shows, and those of missing shows apart); the system's reason when the
    // folder can't be listed or none was chosen.
    showdoc::Result<FolderRuns> backup_runs() const;

    // ---------------------------------------------------------------------------------------
    // What the last Check or run found

    // Keeps outcome, the outcome of one of run's files, as the result of that file's row
    // (PreparedRun::rows) and returns the row; nothing for a file that is no row of the list (a
    // run over files given instead of ticked rows, an index outside the run, a row the list no
    // longer has, a row that holds another file now: a folder opened while the run went on).
    std::optional<int> keep_result(const PreparedRun& run, const FileOutcome& outcome);
    // The result of each row that has one.
    const std::map<int, FileOutcome>& results() const { return results_; }
    // Takes every result away. A new source, another cue and another folder take them away too:
    // what a Check or a run found no longer holds then.
    void clear_results();

  private:
    void mark_source();
    // The rows of the list among rows, in their order; the files of those rows.
    std::vector<int> listed_rows(const std::vector<int>& rows) const;
    std::vector<std::filesystem::path> ticked_files(const std::vector<int>& rows) const;

    std::optional<SourceShow> source_;
    std::optional<std::size_t> cue_;
    std::optional<std::filesystem::path> folder_;
    std::vector<TargetRow> files_;
    std::map<int, FileOutcome> results_;
};

// The files of a list of targets that a command-line run works on: every file named itself, and
// those of the folders except the source show (a folder that holds the source stands for the other
// shows). left_out gets each file of a folder that is the source.
std::vector<std::filesystem::path> run_files(const std::vector<showdoc::TargetFile>& targets,
                                             const std::filesystem::path& source,
                                             std::vector<std::filesystem::path>& left_out);

// What the window opens of the paths its command line gives ("SOURCE [FOLDER]"): the first is the
// source show and the second the target folder; a single path is the target folder when it names
// a folder, else the source.
struct StartPaths {
    std::optional<std::filesystem::path> source;
    std::optional<std::filesystem::path> folder;

    friend bool operator==(const StartPaths&, const StartPaths&) = default;
};
StartPaths start_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace blockcaster

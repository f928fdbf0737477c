// One transfer of cues between two shows, without a window: the source and target shows loaded
// from their files, the questions to ask before a save, and the save itself, which changes the
// target file and the target in memory only as a whole and only when the write succeeded. The
// window and the command-line tool both work through it; the texts they show are theirs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/restore.h"
#include "showdoc/result.h"
#include "showdoc/value.h"
#include "showsplicer/core/fingerprint.h"
#include "showsplicer/core/show.h"

namespace showsplicer {

// The two shows of a transfer: the one cues are copied from and the one they go into.
enum class Side { Source, Target };

// Why a load left its side without a show.
enum class LoadProblem {
    None,
    Unreadable,  // the file can't be read or isn't valid JSON; the reader's failure is in `read`
    NotAShow,    // valid JSON without the structure of a show (prepare_show, prepare_target_show)
};

struct LoadOutcome {
    LoadProblem problem = LoadProblem::None;
    // The reader's failure when Unreadable (the system's error code where one caused it); its
    // description is empty otherwise.
    showdoc::Failure failure;

    bool ok() const { return problem == LoadProblem::None; }
};

// What to ask the user before saving to a path. Each question's safe answer is No, which leaves
// everything as it is.
struct SaveQuestions {
    // The path holds an existing file other than the loaded target, which the save would replace.
    bool replaces_other_file = false;
    // The path is the loaded target's file, and that file changed on disk since it was loaded or
    // last saved: its size or contents differ, or it is gone.
    bool target_changed_on_disk = false;
    // The ticked cues are exactly those the last save copied into this file, and nothing was
    // loaded since: the save would append the same cues a second time.
    bool copies_again = false;
    // The state of the path's file (showdoc::file_version) taken before the questions looked at
    // it; nothing where it couldn't be taken (a folder). A save whose questions were answered
    // passes it on (SaveRequest::expected), so that a change after the questions is never
    // overwritten.
    std::optional<showdoc::FileVersion> output_state;
};

struct SaveRequest {
    // Source cue indices, in any order, each copied once (ticked_once); those outside are skipped.
    std::vector<std::size_t> ticked;
    EntryEdits entries;            // name, ID and description to set (see apply_transfer)
    std::filesystem::path output;  // the file to write: the target's own or another
    bool make_backup = true;       // keep a copy of the file the write replaces, first
    // The state the output must still be in when it is replaced: the questions' output_state,
    // once they were answered. Nothing: the state the target was in when it was read, where the
    // output is the target's file; else the state the replace takes.
    std::optional<showdoc::FileVersion> expected;
};

enum class SaveResult {
    Saved,
    NotLoaded,     // no valid source or no valid target: nothing was done
    BackupFailed,  // the backup asked for couldn't be written: the file wasn't written
    WriteFailed,   // the file couldn't be written: it holds what it held
};

// The save that can be undone: the file it wrote and the backup it made of that file first.
struct LastSave {
    std::filesystem::path file;
    std::filesystem::path backup;

    friend bool operator==(const LastSave&, const LastSave&) = default;
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotLoaded;
    // Why, unless Saved: a description that is never empty, and the system's error code where
    // one caused it (showdoc::changed_meanwhile(failure) when another program changed the file).
    showdoc::Failure failure;
    TransferResult transfer;  // what the save set and appended; in the file only when Saved
    std::optional<std::filesystem::path> backup;  // the backup written, if one was
    // Saved in place without a backup (the folder refused a new file or the rename): the copy of
    // the file's old contents, which stays (showdoc::ReplaceOutcome::old_contents).
    std::optional<std::filesystem::path> old_contents;

    bool saved() const { return result == SaveResult::Saved; }
};

class TransferSession {
  public:
    // The clock gives the time stamp of backup names.
    explicit TransferSession(const showdoc::Clock& clock);

    // Reads a show file as the source (prepare_show's rules). On any failure (running out of
    // memory: Unreadable, "not enough memory") the source is invalid afterwards,
    // whatever was loaded before; the target is untouched.
    LoadOutcome load_source(const std::filesystem::path& path);
    // Reads a show file as the target (prepare_target_show's rules) and keeps its path and the
    // fingerprint of the bytes read. On any failure the target is invalid afterwards; the source
    // is untouched.
    LoadOutcome load_target(const std::filesystem::path& path);
    // load_source or load_target.
    LoadOutcome load(Side side, const std::filesystem::path& path);

    bool source_valid() const { return source_valid_; }
    bool target_valid() const { return target_valid_; }
    // Both sides hold a show: what a save needs first.
    bool both_valid() const { return source_valid_ && target_valid_; }
    // Why the source holds no show: the problem of its last load (Unreadable once it was
    // forgotten); None while it holds one and before any load.
    LoadProblem source_problem() const { return source_problem_; }
    // Why the last source load failed has been told and is told no more: source_problem() is
    // None until the next load or forget_source. The window calls it when it speaks another
    // language, so that the not-loaded lines it shows then stay (window_texts).
    void forget_source_problem() { source_problem_ = LoadProblem::None; }

    // Only while that side is valid.
    const showdoc::Object& source_show() const;
    const showdoc::Object& target_show() const;
    const showdoc::Value& target_document() const { return target_.root(); }
    // The source's cues; none while the source isn't valid.
    const showdoc::Array& source_cues() const;
    // The file the target was loaded from or last saved to; empty while it isn't valid.
    const std::filesystem::path& target_path() const { return target_path_; }

    // The texts for the name, ID and description entries: as filled in from the target when it
    // was loaded (target_entries), then as they stood at the last successful save. Empty while
    // the target isn't valid.
    const TargetEntries& entry_texts() const { return entry_texts_; }
    // The entries a user edited: those whose text differs from entry_texts(). Only these are
    // applied by a save; an entry left as it was filled in leaves its member byte for byte as it
    // is, outer spaces, an "id" beside an empty "ID" and a final line feed included.
    EntryEdits edited_entries(const TargetEntries& texts) const;

    // A side that can't be shown as loaded (the window ran out of memory listing it) becomes
    // invalid, as after a failed load of an unreadable file.
    void forget_source();
    void forget_target();
    void forget(Side side);

    // What to ask before save(request) with this output. Paths are compared as files
    // (std::filesystem::equivalent), so another spelling, a link or a hard link of the target's
    // path is the target; when the files don't both exist, the paths are compared with their
    // links resolved. copies_again when the ticked cues (in any order, each once) are those the
    // last successful save copied to this output, with no load since. Nothing to ask while the
    // target isn't valid.
    SaveQuestions save_questions(const std::filesystem::path& output,
                                 const std::vector<std::size_t>& ticked) const;

    // Whether closing now would lose work no save has written: cues ticked in a valid source
    // other than those the last save copied (with no load since), or a name, ID or description
    // entry of a valid target edited since it was filled in or last saved.
    bool unsaved_work(const std::vector<std::size_t>& ticked, const TargetEntries& texts) const;

    // Sets the name, ID and description and appends copies of the ticked source cues
    // (apply_transfer) on a copy of the target, then writes the copy over the output through
    // showdoc::replace_with_backup (no final line end), whose order and answer to a refused write
    // hold: a write that can't succeed is found first and leaves no backup; when asked and the
    // output exists, it is copied to a backup of its own first (with a stamp of the clock's time
    // that no backup in the output's folder carries yet and no other run of ours holds:
    // showdoc::reserve_run_stamp), and a failed backup stops the save; the output is replaced only
    // while it is still in the state request.expected names, else the state the target was read in
    // where the output is the target's file (another program's change since, a save of another
    // session included, is kept, the backup removed and the save failed). Only when the write
    // succeeded does the copy become the target in memory, the output its path, the file written
    // its fingerprint and the given entries' texts the entry_texts(). On any failure, running out
    // of memory included, the target in memory and on disk is as it was. The questions of
    // save_questions are the caller's to ask first.
    SaveOutcome save(const SaveRequest& request);

    // The last successful save, when it made a backup and nothing was loaded as the target since
    // (nor undone): what undo_last_save puts back. A save without a backup leaves nothing to undo.
    const std::optional<LastSave>& last_save() const { return last_save_; }

    // Whether the file of the last save changed on disk since it was written: its size or
    // contents differ, or it is gone. False without a last save.
    bool last_save_changed_on_disk() const;

    // Puts the file of the last save back from its backup through the one restore
    // (showdoc::Restore: the file named itself, the backup that save made), which first keeps what
    // the file holds as a backup of its own (stamped with the clock's time, after every backup in
    // the folder), so that the undo is undone by restoring that. Afterwards there is no save to
    // undo, unless the restore failed (Unreadable, BackupFailed, WriteFailed: it may succeed once
    // the cause is mended). The target in memory stays as it was: once the file is put back, load
    // it again to show what it holds. NoBackup without a last save.
    showdoc::RestoreFileOutcome undo_last_save();

    // Called by save with the output right before it is replaced; tests change the file there,
    // as another program would.
    void set_before_replace(std::function<void(const std::filesystem::path&)> hook) {
        before_replace_ = std::move(hook);
    }

  private:
    SaveOutcome save_staged(const SaveRequest& request);
    // Whether the ticked cues, each once, are those the last save copied.
    bool copies_last_ones_again(const std::vector<std::size_t>& ticked) const;

    const showdoc::Clock& clock_;
    showdoc::Document source_;
    bool source_valid_ = false;
    LoadProblem source_problem_ = LoadProblem::None;
    showdoc::Document target_;
    bool target_valid_ = false;
    std::filesystem::path target_path_;
    Fingerprint target_fingerprint_;  // of the target file's bytes when loaded or saved
    // The target file's state, taken from the file its bytes were read from (open_for_replace),
    // or right after it was saved.
    std::optional<showdoc::FileVersion> target_version_;
    TargetEntries entry_texts_;
    std::optional<LastSave> last_save_;
    // The cues the last successful save copied (ticked_once) and the file it wrote them to;
    // forgotten at every load and after an undo.
    struct CopiedCues {
        std::filesystem::path file;
        std::vector<std::size_t> cues;
    };
    std::optional<CopiedCues> last_copied_;
    std::function<void(const std::filesystem::path&)> before_replace_;
};

}  // namespace showsplicer

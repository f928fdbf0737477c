// The runs the backups dialog of blockcaster's window lists for the target folder: their rows in
// the window's language, the run behind each row, and what Restore and Delete do with the rows the
// user chose. The dialog only shows the rows and hands back the chosen ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/session.h"
#include "blockcaster/core/undo.h"
#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/restore.h"

namespace blockcaster {

// How the window writes a date and time and a number of bytes in its language ("14.03.26
// 15:09:26", "1,8 GB").
struct LocalForms {
    std::function<std::string(const showdoc::LocalTime&)> date_time;
    std::function<std::string(std::uintmax_t bytes)> size;
};

// When a run of backups was made, as forms writes a date and time; its stamp as it stands when
// that names no date and time.
std::string run_time_text(const showdoc::BackupRun& run, const LocalForms& forms);

class BackupsList {
  public:
    // The runs of the session's target folder (which it must have), their rows in lang. session
    // and lang must outlive the list; the folder is the one the session has now.
    BackupsList(const PropagationSession& session, const Lang& lang, LocalForms forms);

    // Lists the folder's runs again (PropagationSession::backup_runs), newest first, with their
    // rows (backup_run_rows). When the folder can't be listed: the error box's text
    // (backups_unreadable_text), and the runs and rows stay those listed before.
    std::optional<std::string> list();

    const std::filesystem::path& folder() const { return folder_; }
    // One row per run, in the same order.
    const std::vector<std::string>& rows() const { return rows_; }
    // The run of a row; nothing for a row outside the list.
    const showdoc::BackupRun* run_at(int row) const;

    // Restoring the run of a row (restore_run_request) and the question before it
    // (restore_run_question); nothing for a row outside the list. A run that another program of
    // ours is still making (its stamp reserved now) is not restored: refused holds the box that
    // says so (restore_run_in_progress), and the request puts back nothing.
    struct RestoreChoice {
        Message question;
        showdoc::RestoreRequest request;
        std::optional<Message> refused;
    };
    std::optional<RestoreChoice> restore_choice(int row) const;

    // The question before deleting the backups of the runs of rows (delete_runs_question), and
    // the deletion with what the window shows after it (delete_runs, deleted_runs_texts). Rows
    // outside the list are left out.
    Message delete_question(const std::vector<int>& rows) const;
    DeletedRunsTexts delete_chosen(const std::vector<int>& rows) const;

  private:
    const PropagationSession& session_;
    const Lang& lang_;
    LocalForms forms_;
    std::filesystem::path folder_;
    FolderRuns listed_;
    std::vector<std::string> rows_;
};

}  // namespace blockcaster

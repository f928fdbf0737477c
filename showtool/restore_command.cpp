// showtool restore: puts back the files of a run from its backups, keeping what they hold as new
// backups, so that a restore can itself be undone.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "args.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/target_files.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/restore.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr Option kOptions[] = {
    {"stamp", "STAMP", "the run whose backups to put back", kOptional},
    {"dry-run", {}, "only check what the restore would do; nothing is written", kOptional},
};

constexpr Operand kOperands[] = {
    {"TARGET",
     "a show file, or a folder, which stands for its *.json files (the backups\n"
     "in a folder whose show is gone are counted; name the file to bring it back)",
     kRepeated},
};

struct RestoreOptions {
    std::optional<showdoc::BackupStamp> stamp;  // nothing: each file's newest backup
    bool dry_run = false;
    std::vector<std::string> targets;
};

showdoc::Result<RestoreOptions> read_options(const Arguments& a) {
    RestoreOptions o;
    showdoc::Result<std::optional<showdoc::BackupStamp>> stamp = stamp_option(a, "stamp");
    if (!stamp)
        return stamp.failure();
    o.stamp = std::move(*stamp);
    o.dry_run = a.has("dry-run");
    o.targets = a.operands;
    return o;
}

std::string name_of(const fs::path& path) {
    return showdoc::escape_controls(showdoc::path_to_utf8(path.filename()));
}

// The message of a --stamp that matches no backup of the targets, naming the newest stamps there.
std::string no_such_stamp(const showdoc::BackupStamp& stamp,
                          const std::set<showdoc::BackupStamp>& there) {
    std::string message = "no backup from " + stamp.text() + " among the targets' backups";
    if (there.empty())
        return message + "; they have none";
    message += "; the newest there are from ";
    std::size_t named = 0;
    for (auto it = there.rbegin(); it != there.rend() && named < 5; ++it, ++named)
        message += (named > 0 ? ", " : "") + it->text();
    return message;
}

int run(const RestoreOptions& o) {
    // blockcaster's window logs the same lines for its restores.
    const std::optional<blockcaster::Lang> english = english_texts("restore", "log_restored");
    if (!english)
        return kExitUsage;
    const blockcaster::Lang& lang = *english;

    const OperandFiles operands = operand_files("restore", o.targets);
    showdoc::RestoreRequest request;
    for (const blockcaster::TargetFile& target : operands.files)
        request.files.push_back({target.path, target.folder, {}});
    request.stamp = o.stamp;
    request.dry_run = o.dry_run;
    std::vector<fs::path> folders;
    for (const std::string& operand : o.targets) {
        const fs::path folder = showdoc::path_from_utf8(operand);
        std::error_code ec;
        if (fs::is_directory(folder, ec))
            folders.push_back(folder);
    }
    request.folders = folders;
    const showdoc::SystemClock clock;
    const showdoc::Restore restore(std::move(request), showdoc::backup_stamp(clock.now()));
    const auto matches = [&o](const showdoc::FoundBackup& backup) {
        return !o.stamp || backup.stamp == *o.stamp;
    };

    // The stamps of the backups that could be put back, to tell a --stamp that matches none.
    std::set<showdoc::BackupStamp> stamps = restore.stamps();
    // Backups in a folder operand whose show is gone: counted, and restored only when named.
    std::set<fs::path> listed;
    std::set<fs::path::string_type> named;
    for (const blockcaster::TargetFile& target : operands.files) {
        listed.insert(target.path);
        if (target.folder.empty())
            named.insert(blockcaster::file_identity(target.path));
    }
    std::size_t orphans = 0;
    for (const fs::path& folder : folders) {
        for (const showdoc::FoundBackup& backup : restore.backups_in(folder)) {
            std::error_code ec;
            if (!backup.is_file || listed.contains(backup.original) ||
                !blockcaster::is_target_name(backup.original) ||
                fs::exists(fs::symlink_status(backup.original, ec)) ||
                named.contains(blockcaster::file_identity(backup.original)))
                continue;
            stamps.insert(backup.stamp);
            if (matches(backup))
                ++orphans;
        }
    }
    if (o.stamp && !stamps.contains(*o.stamp)) {
        error_line("showtool restore: " + no_such_stamp(*o.stamp, stamps));
        return kExitFailed;
    }
    if (!restore.keep_as()) {
        error_line("showtool restore: no stamp sorts after the newest backup in these folders");
        return kExitFailed;
    }

    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const std::vector<showdoc::RestoreTarget>& files = restore.request().files;
    // One worker: the lines come in list order.
    const showdoc::RestoreReport report =
        restore.run(1, interrupted(), [&](const showdoc::RestoreFileOutcome& outcome) {
            progress.print_above({blockcaster::restore_line(lang, outcome)}, outcome.index + 1,
                                 files.size(), name_of(outcome.file));
        });
    progress.clear();

    if (orphans > 0)
        print_line("backups left alone because their show is missing: " + std::to_string(orphans) +
                   " (name the file to bring it back)");
    return end_of_run(report, blockcaster::restore_stop_line(lang, report),
                      blockcaster::restore_summary_line(report), operands.unlisted);
}

}  // namespace

const Command kRestoreCommand = {
    "restore",
    "put back the files of a run from its backups",
    kOptions,
    kOperands,
    "Puts back each target file's backup (FILE.bak.STAMP beside it): the one of the run STAMP,\n"
    "such as 20261215-101500 or 20261215-101500.2 (see 'showtool backups FOLDER'), by default\n"
    "the file's newest. What the file holds is first kept as a new backup, which becomes the\n"
    "file's newest, so that running the same restore again undoes it. Files without such a\n"
    "backup are named and left alone, as are backups that are links or not regular files, and\n"
    "shows of a folder that are links to files outside it.",
    "Prints one line per file, then 'restored N, left alone N, failed N' (and ', not started N'\n"
    "after a stop). Ctrl+C stops after the file in progress. Exit status: 0 when every file\n"
    "was handled, 1 when --stamp matches no backup of the targets, when a file or its backup\n"
    "could not be read, backed up or written (in a dry run: read) or the restore was stopped,\n"
    "2 for a usage error.",
};

int restore_command(Args args) {
    return run_command(kRestoreCommand, args, read_options, run);
}

}  // namespace showtool

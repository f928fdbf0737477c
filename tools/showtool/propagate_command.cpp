// showtool propagate: blockcaster's run from the command line, through the same engine and with
// the same English log lines.
#include <atomic>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/source.h"
#include "blockcaster/core/target_files.h"
#include "commands.h"
#include "console.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: showtool propagate --source SHOW --cue N --from G --to G [--no-backup] [--dry-run]\n"
    "                          [--workers N] TARGET...\n"
    "Copies the group block of group --from of cue N of SHOW into group --to of every cue of each\n"
    "target show file, as blockcaster's Apply does (its Check with --dry-run).\n"
    "\n"
    "  --source SHOW  the source show file\n"
    "  --cue N        the source cue as blockcaster lists it: 1 is the first\n"
    "  --from G       the source group, 1 to 4\n"
    "  --to G         the target group, 1 to 4\n"
    "  --no-backup    write no backup first (by default each file is copied to FILE.bak.STAMP\n"
    "                 before it is changed; 'showtool restore --stamp STAMP' puts it back)\n"
    "  --dry-run      only check what the run would do; nothing is written\n"
    "  --workers N    files worked on at once (default 0: one per processor)\n"
    "  TARGET         a show file, or a folder, which stands for its *.json files (SHOW left\n"
    "                 out: it is a target only when named as a file)\n"
    "\n"
    "Prints one line per file, as blockcaster logs it, then 'written N, skipped N, failed N,\n"
    "cues N'. Ctrl+C stops after the files in progress. Exit status: 0 when every file was\n"
    "handled (a file without a cue list counts as handled), 1 when a file could not be read,\n"
    "parsed, backed up or written (in a dry run: read), a folder could not be listed or the run\n"
    "was stopped, 2 for a usage error or an unusable source.";

// An entry with true takes a value and is read with value(); one without is a switch, read with
// has(). The names here must match the strings used in propagate_command.
constexpr Option kOptions[] = {
    {"source", true}, {"cue", true}, {"from", true},    {"to", true},
    {"no-backup"},    {"dry-run"},   {"workers", true},
};

int fail(std::string_view message) {
    return usage_error("propagate", message);
}

// The group number of --from or --to.
std::optional<int> group_number(const std::string& text) {
    unsigned long long g = 0;
    // The range is checked before the value is narrowed to int. "0", "5" and text that parse_count
    // refuses all end as nullopt, so the caller needs one test and one message.
    if (!parse_count(text, g) || g < 1 || g > 4)
        return std::nullopt;
    return static_cast<int>(g);
}

// An unusable source: standard error and exit status 2.
int source_error(const std::string& source, std::string_view message) {
    // The name comes from the command line and the message can quote text from the show file, so
    // control characters in both are escaped before they reach the terminal.
    error_line("showtool propagate: " + showdoc::escape_controls(source) + ": " +
               showdoc::escape_controls(message));
    return kExitUsage;
}

}  // namespace

int propagate_command(Args args) {
    std::variant<Arguments, int> parsed = arguments_or_exit("propagate", args, kOptions, kHelp);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    // This has to come first: the code below dereferences value() for these four options without
    // testing for null.
    for (const char* required : {"source", "cue", "from", "to"}) {
        if (a.value(required) == nullptr)
            return fail(std::string("--") + required + " is required");
    }
    unsigned long long cue_number = 0;
    // Cue numbers start at 1, so 0 is refused here. The upper limit can't be checked until the
    // source show is loaded.
    if (!parse_count(*a.value("cue"), cue_number) || cue_number < 1)
        return fail("--cue takes the cue's number as listed, 1 for the first");
    const std::optional<int> from = group_number(*a.value("from"));
    const std::optional<int> to = group_number(*a.value("to"));
    if (!from || !to)
        return fail("--from and --to take a group number from 1 to 4");
    unsigned long long workers = 0;
    // Without --workers the count stays 0. parse_count runs before the comparison because it is
    // what fills workers, and the upper limit makes the later cast to unsigned lossless.
    if (const std::string* text = a.value("workers");
        text != nullptr &&
        (!parse_count(*text, workers) || workers > std::numeric_limits<unsigned>::max()))
        return fail("--workers takes a number, 0 for one per processor");

    // The English log texts of the window, from the language files beside the program.
    const fs::path program_dir = showdoc::executable_dir(true);
    const blockcaster::Lang lang = blockcaster::load_lang(program_dir, "en");
    // One known key stands for the whole language file. If it is missing, the run's log lines
    // couldn't be worded, so the command ends before a show file is opened.
    if (!lang.data.contains("log_modified_file")) {
        error_line("showtool propagate: cannot read the English texts in " +
                   showdoc::escape_controls(showdoc::path_to_utf8(program_dir / "lang")));
        return kExitUsage;
    }

    const std::string& source_name = *a.value("source");
    const showdoc::Result<blockcaster::SourceShow> source =
        blockcaster::load_source_show(showdoc::path_from_utf8(source_name));
    if (!source)
        return source_error(source_name, source.error());
    // The number is 1-based and the list 0-based: with 5 cues, --cue 5 passes and reads element 4,
    // while --cue 6 stops here. This check is what keeps the subscript below in range.
    if (cue_number > source->cues->size())
        return source_error(source_name, "there is no cue " + std::to_string(cue_number) +
                                             "; its cue list (" + source->cues_path + ") has " +
                                             std::to_string(source->cues->size()) + " cues");
    const showdoc::Value* block =
        blockcaster::source_block((*source->cues)[static_cast<std::size_t>(cue_number - 1)], *from);
    // A cue may exist and still have no block in the chosen group. There is then nothing to copy,
    // so this counts as an unusable source (exit status 2), and the run below can dereference
    // block.
    if (block == nullptr)
        return source_error(source_name, "cue " + std::to_string(cue_number) +
                                             " has no block in group " + std::to_string(*from) +
                                             " (" + std::string(blockcaster::group_key(*from)) +
                                             ")");

    OperandFiles targets = operand_files("propagate", a);
    blockcaster::RunRequest request;
    // The source show is a target only when named as a file: a folder that holds it stands for
    // the other shows.
    const fs::path source_path = showdoc::path_from_utf8(source_name);
    for (const blockcaster::TargetFile& target : targets.files) {
        // target.folder is filled only for files found by listing a folder. With the source
        // shows/a.json, the target "shows" leaves a.json out, while the target "shows/a.json"
        // keeps it. same_file makes the comparison, so two spellings of one path needn't match as
        // text.
        if (!target.folder.empty() && blockcaster::same_file(target.path, source_path))
            print_line("source show left out: " +
                       showdoc::escape_controls(showdoc::path_to_utf8(target.path.filename())));
        else
            request.files.push_back(target.path);
    }
    // Only the key of the target group goes into the request; the block to copy is passed to
    // run_propagation separately.
    request.target_key = std::string(blockcaster::group_key(*to));
    request.make_backup = !a.has("no-backup");
    request.dry_run = a.has("dry-run");
    request.workers = static_cast<unsigned>(workers);

    // Set up before the run starts, because the flag from interrupted() is handed to the engine
    // and read once more for the exit status.
    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const showdoc::SystemClock clock;
    // The callback gets one outcome per file and prints its log lines above the progress line.
    // outcome.index counts from 0, so index 0 of 3 files is shown as 1 of 3. The lambda refers to
    // locals of this function, which is fine as it is used only during the call.
    const blockcaster::RunReport report = blockcaster::run_propagation(
        request, *block, clock, interrupted(), [&](const blockcaster::FileOutcome& outcome) {
            progress.print_above(blockcaster::outcome_lines(lang, outcome), outcome.index + 1,
                                 request.files.size(),
                                 showdoc::path_to_utf8(outcome.file.filename()));
        });
    // The progress line has to go before the closing lines are printed, or they would land on top
    // of it.
    progress.clear();
    // stop_line returns an empty string when there is no stop to report, and then the summary
    // follows directly.
    if (const std::string stopped = blockcaster::stop_line(lang, report); !stopped.empty())
        print_line(stopped);
    print_line(blockcaster::summary_line(report));

    // A dry run fails only on files it couldn't read; other problems it foresees show in the lines
    // but don't change the exit status. A real run counts every failure in the report.
    const bool failed = report.dry_run ? report.unreadable > 0 : report.failed() > 0;
    // An unlisted folder or a stop also gives kExitFailed, even when each file that was reached
    // went well. The flag is read again so that a Ctrl+C arriving too late to stop the run still
    // shows in the status.
    return failed || targets.unlisted || report.stopped || interrupted().load() ? kExitFailed
                                                                                : kExitOk;
}

}  // namespace showtool

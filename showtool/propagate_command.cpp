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
#include "blockcaster/core/session.h"
#include "blockcaster/core/source.h"
#include "commands.h"
#include "console.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/targets.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

// Turns a checked command line into one batch run that copies a group block from a single cue of
// the source show into the target shows. read_options checks the texts and fills PropagateOptions;
// run then loads the source, checks cue and group against it, builds the file list and starts the
// engine. The session needs its calls in a fixed order: load_source, choose_cue, prepare_run. Each
// finished file comes back through a callback that prints its lines, and a bad number or an
// unusable source ends the command before any target is worked on.
constexpr Option kOptions[] = {
    {"source", "SHOW", "the source show file", kRequired},
    {"cue", "N", "the source cue as blockcaster lists it: 1 is the first", kRequired},
    {"from", "G", "the source group, 1 to 4", kRequired},
    {"to", "G", "the target group, 1 to 4", kRequired},
    {"no-backup",
     {},
     "write no backup first (by default each file is copied to FILE.bak.STAMP\n"
     "before it is changed; 'showtool restore --stamp STAMP' puts it back)",
     kOptional},
    {"dry-run", {}, "only check what the run would do; nothing is written", kOptional},
    {"workers", "N", "files worked on at once (default 0: one per processor)", kOptional},
};

constexpr Operand kOperands[] = {
    {"TARGET",
     "a show file, or a folder, which stands for its *.json files (SHOW left\n"
     "out: it is a target only when named as a file)",
     kRepeated},
};

// The options after checking: run relies on cue being at least 1 and on both groups lying within 1
// to 4. The zeros of cue, from and to are no valid choices; read_options replaces them before it
// hands the struct on.
struct PropagateOptions {
    std::string source;
    unsigned long long cue = 0;  // 1 for the first
    int from = 0;
    int to = 0;
    bool make_backup = true;
    bool dry_run = false;
    unsigned workers = 0;
    std::vector<std::string> targets;
};

// The group number of --from or --to.
showdoc::Result<int> group_number(const std::string& text) {
    const showdoc::Result<unsigned long long> g = parse_count(text);
    // The range is tested on the wide type, before the cast: 4294967297 is refused here, while a
    // cast first could turn it into group 1.
    if (!g || *g < 1 || *g > 4)
        return showdoc::make_failure("--from and --to take a group number from 1 to 4");
    return static_cast<int>(*g);
}

showdoc::Result<PropagateOptions> read_options(const Arguments& a) {
    PropagateOptions o;
    // The dereference needs no null test: unless help is asked for, the parser refuses a command
    // line that lacks a required option.
    o.source = *a.value("source");
    const showdoc::Result<unsigned long long> cue = parse_count(*a.value("cue"));
    // Only the lower bound can be tested here. A cue past the end of the list passes and is left
    // to source_choice_problem in run, once the source is loaded.
    if (!cue || *cue < 1)
        return showdoc::make_failure("--cue takes the cue's number as listed, 1 for the first");
    o.cue = *cue;
    const showdoc::Result<int> from = group_number(*a.value("from"));
    if (!from)
        return from.failure();
    const showdoc::Result<int> to = group_number(*a.value("to"));
    if (!to)
        return to.failure();
    o.from = *from;
    o.to = *to;
    if (const std::string* text = a.value("workers")) {
        const showdoc::Result<unsigned long long> workers = parse_count(*text);
        // A larger count would wrap in the cast: with a 32-bit unsigned, 4294967296 would become 0
        // and so mean one worker per processor.
        if (!workers || *workers > std::numeric_limits<unsigned>::max())
            return showdoc::make_failure("--workers takes a number, 0 for one per processor");
        o.workers = static_cast<unsigned>(*workers);
    }
    o.make_backup = !a.has("no-backup");
    o.dry_run = a.has("dry-run");
    o.targets = a.operands;
    return o;
}

// An unusable source: standard error and exit status 2.
int source_error(const std::string& source, std::string_view message) {
    error_line("showtool propagate: " + showdoc::escape_controls(source) + ": " +
               showdoc::escape_controls(message));
    return kExitUsage;
}

int run(const PropagateOptions& o) {
    const std::optional<blockcaster::Lang> english =
        english_texts("propagate", "log_modified_file");
    if (!english)
        return kExitUsage;
    const blockcaster::Lang& lang = *english;

    const std::string& source_name = o.source;
    const fs::path source_path = showdoc::path_from_utf8(source_name);
    blockcaster::PropagationSession session;
    if (const showdoc::Status loaded = session.load_source(source_path); !loaded)
        return source_error(source_name, loaded.error());
    // The cue list can be dereferenced because the load above succeeded. The cue still counts from
    // 1 here, and an empty text means that the choice is usable.
    if (const std::string problem = blockcaster::source_choice_problem(
            *session.source_cues(), session.source_cues_path(), o.cue, o.from);
        !problem.empty())
        return source_error(source_name, problem);
    // The session counts cues from 0, so --cue 1 chooses index 0. The subtraction can't wrap, as
    // read_options refuses 0.
    session.choose_cue(static_cast<std::size_t>(o.cue - 1));

    OperandFiles targets = operand_files("propagate", o.targets);
    // The source show is a target only when named as a file: a folder that holds it stands for
    // the other shows.
    std::vector<fs::path> left_out;
    std::vector<fs::path> files = blockcaster::run_files(targets.files, source_path, left_out);
    for (const fs::path& file : left_out)
        print_line("Source show left out: " +
                   showdoc::escape_controls(showdoc::path_to_utf8(file.filename())));
    blockcaster::RunForm form;
    form.source_group = o.from;
    form.target_group = o.to;
    form.make_backup = o.make_backup;
    form.dry_run = o.dry_run;
    form.workers = o.workers;
    // prepare_run is dereferenced without a test, which rests on the source being loaded and a cue
    // chosen above. The file list is moved away here, so later code reads it from request.files.
    const blockcaster::PreparedRun run = *session.prepare_run(std::move(files), form);
    const blockcaster::RunRequest& request = run.request;

    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const showdoc::SystemClock clock;
    // The callback holds references to locals of this function, which outlive the call because
    // run_propagation returns only with the finished result.
    const blockcaster::RunResult ran = blockcaster::run_propagation(
        request, run.block.root(), clock, interrupted(),
        [&](const blockcaster::FileOutcome& outcome) {
            // The index counts from 0: of 12 files the last has index 11 and is passed on as 12 of
            // 12.
            progress.print_above(blockcaster::outcome_lines(lang, outcome), outcome.index + 1,
                                 request.files.size(),
                                 showdoc::path_to_utf8(outcome.file.filename()));
        });
    progress.clear();
    // Folders that could not be listed are handed on too, since they make the exit status 1 even
    // when every file found was handled.
    return end_of_run(ran.report, blockcaster::stop_line(lang, ran.report),
                      blockcaster::summary_line(ran), targets.unlisted);
}

}  // namespace

const Command kPropagateCommand = {
    "propagate",
    "copy one group block into every cue of many show files",
    kOptions,
    kOperands,
    "Copies the group block of group --from of cue N of SHOW into group --to of every cue of each\n"
    "target show file, as blockcaster's Apply does (its Check with --dry-run).",
    "Prints one line per file, as blockcaster logs it, then 'written N, skipped N, failed N,\n"
    "cues N' (and ', not started N' after a stop): skipped are the files without a cue list,\n"
    "failed those that could not be read, parsed, backed up or written, or were changed by\n"
    "another program meanwhile. Ctrl+C stops after the files in progress. Exit status: 0 when\n"
    "every file was handled (a skipped file counts as handled), 1 when a file failed (in a dry\n"
    "run: could not be read), a folder could not be listed or the run was stopped, 2 for a\n"
    "usage error or an unusable source.",
};

int propagate_command(Args args) {
    return run_command(kPropagateCommand, args, read_options, run);
}

}  // namespace showtool

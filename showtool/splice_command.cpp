// showtool splice: showsplicer's save from the command line, through the same session and with
// the same English log lines.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/text.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/save_text.h"
#include "showsplicer/core/session.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

// Appends chosen cues of one show to another and saves the result through a single
// TransferSession. read_options turns the texts into SpliceOptions; run loads the log texts, the
// source and the target, then asks the session what a save would replace before it requests one.
// The output state seen at that point travels with the request, so the decision and the write are
// about the same file. Each failure before the save prints a message and returns without writing;
// after it, the outcome gives both the log lines and the exit status.
constexpr Option kOptions[] = {
    {"source", "SRC", "the show whose cues are copied", kRequired},
    {"cues", "I,J,...", "cue indices as showsplicer shows them: 0 is the first", kRequired},
    {"target", "TGT", "the show whose cue list they are appended to", kRequired},
    {"name", "TEXT", "the new show name (trimmed; left unchanged when empty)", kOptional},
    {"id", "TEXT", "the new show ID, under \"ID\", or \"id\" where only that exists", kOptional},
    {"description", "TEXT", "the new description", kOptional},
    {"output", "PATH", "write here instead of over TGT", kOptional},
    {"force", {}, "replace PATH when it is another existing file", kOptional},
    {"no-backup",
     {},
     "keep no copy of the file about to be replaced (by default it is\n"
     "copied to FILE.bak.STAMP first)",
     kOptional},
};

// What run works from. ticked holds at least one index, because parse_indices refuses an empty
// list, and an output without a value means that the target itself is replaced.
struct SpliceOptions {
    std::string source;
    std::vector<std::size_t> ticked;  // as given; the session takes each once
    std::string target;
    showsplicer::EntryEdits entries;
    std::optional<std::string> output;
    bool force = false;
    bool make_backup = true;
};

// "2,0,5" -> {2, 0, 5}; a usage error for anything but indices separated by commas.
showdoc::Result<std::vector<std::size_t>> parse_indices(std::string_view text) {
    std::vector<std::size_t> indices;
    // Each turn reads the text up to the next comma. For "2,0,5" it takes 2 and leaves "0,5",
    // takes 0 and leaves "5", then finds no comma and takes the rest. An empty piece is no number,
    // so "", "1," and "1,,2" are all refused.
    for (;;) {
        const std::size_t comma = text.find(',');
        const showdoc::Result<unsigned long long> index = parse_count(text.substr(0, comma));
        if (!index)
            return showdoc::make_failure(
                "--cues takes cue indices separated by commas, 0 for the first");
        indices.push_back(static_cast<std::size_t>(*index));
        // This has to come before the prefix is removed: npos + 1 is 0, so the last index would be
        // read again without end.
        if (comma == std::string_view::npos)
            return indices;
        text.remove_prefix(comma + 1);
    }
}

showdoc::Result<SpliceOptions> read_options(const Arguments& a) {
    SpliceOptions o;
    o.source = *a.value("source");
    showdoc::Result<std::vector<std::size_t>> ticked = parse_indices(*a.value("cues"));
    if (!ticked)
        return ticked.failure();
    o.ticked = std::move(ticked).value();
    o.target = *a.value("target");
    // An entry is set only when its option was given; otherwise it keeps its default from
    // EntryEdits.
    if (const std::string* name = a.value("name"))
        o.entries.name = *name;
    if (const std::string* id = a.value("id"))
        o.entries.id = *id;
    if (const std::string* description = a.value("description"))
        o.entries.description = *description;
    if (const std::string* output = a.value("output"))
        o.output = *output;
    o.force = a.has("force");
    o.make_backup = !a.has("no-backup");
    return o;
}

// Escapes the whole message, so callers pass file names as they are and must not escape them
// first.
void error(const std::string& message) {
    error_line("showtool splice: " + showdoc::escape_controls(message));
}

int run(const SpliceOptions& o) {
    // The English log texts of the window, from the language file beside the program.
    const fs::path texts_file = showdoc::executable_dir(true) / "en.cfg";
    const showsplicer::Table english = showsplicer::load_language_file(texts_file);
    if (english.empty()) {
        error("cannot read the English texts in " + showdoc::path_to_utf8(texts_file));
        return kExitUsage;
    }

    const showdoc::SystemClock clock;
    // The session is given the clock, which is declared before it and so is destroyed after it.
    showsplicer::TransferSession session(clock);
    const std::string& source_name = o.source;
    const showsplicer::LoadOutcome source =
        session.load_source(showdoc::path_from_utf8(source_name));
    if (!source.ok()) {
        error(source_name + ": " +
              showsplicer::load_failure_reason(english, showsplicer::Side::Source, source));
        return kExitUsage;
    }
    const std::size_t count = session.source_cues().size();
    // Checking the largest index covers them all, and max_element may be dereferenced because the
    // list is never empty. With 5 cues in the source, "2,0,5" is refused for its 5; with none,
    // even 0 is refused.
    const std::size_t last = *std::max_element(o.ticked.begin(), o.ticked.end());
    if (last >= count) {
        error(source_name + ": there is no cue " + std::to_string(last) +
              "; cues in the source show: " + std::to_string(count));
        return kExitUsage;
    }
    const std::string& target_name = o.target;
    const showsplicer::LoadOutcome target =
        session.load_target(showdoc::path_from_utf8(target_name));
    if (!target.ok()) {
        error(target_name + ": " +
              showsplicer::load_failure_reason(english, showsplicer::Side::Target, target));
        // An unreadable target exits with 1, as a failed file does, while an unusable source above
        // counts as a usage error and exits with 2.
        return kExitFailed;
    }

    const fs::path output = showdoc::path_from_utf8(o.output.value_or(target_name));
    const showsplicer::SaveQuestions questions =
        session.save_questions(output, {});  // a new session: nothing was saved before
    // Replacing a file that is neither new nor the target needs --force. It exits with 2, since
    // another command line would settle it.
    if (questions.replaces_other_file && !o.force) {
        error(showdoc::path_to_utf8(output) +
              " already exists and is not the target show; --force replaces it");
        return kExitUsage;
    }
    // Here the file on disk no longer matches what was loaded, so without --force its newer
    // content is kept and the exit status is 1.
    if (questions.target_changed_on_disk && !o.force) {
        error(showdoc::path_to_utf8(output) +
              " changed on disk while it was being worked on; nothing was written");
        return kExitFailed;
    }

    showsplicer::SaveRequest request;
    // The indices go on as typed, in their order and with repeats. The session sorts this out, so
    // "2,0,2" appends cues 0 and 2 once each.
    request.ticked = o.ticked;
    request.entries = o.entries;
    request.output = output;
    request.make_backup = o.make_backup;
    // Replaced only in the state the questions were about: a change since is never overwritten.
    request.expected = questions.output_state;
    const showsplicer::SaveOutcome outcome = session.save(request);
    // The log lines are printed for a failed save as well, so the reason is told before the exit
    // status is chosen.
    for (const std::string& line : showsplicer::save_log_lines(english, o.ticked, outcome))
        print_line(line);
    return outcome.saved() ? kExitOk : kExitFailed;
}

}  // namespace

// The empty operand list makes the parser refuse a stray argument, so both shows have to be named
// through options.
const Command kSpliceCommand = {
    "splice",
    "append cues of one show to the cue list of another",
    kOptions,
    {},
    "Appends copies of the cues I, J, ... of the show SRC, in ascending order, to the cue list of\n"
    "the show TGT, sets the target show's name, ID and description where given, and writes the\n"
    "result, as showsplicer's save does.",
    "Prints the lines showsplicer logs. A failed write changes nothing. Exit status: 0 when\n"
    "saved, 1 when the target could not be read or the file could not be backed up or written,\n"
    "2 for a usage error, an unusable source or an output that needs --force.",
};

int splice_command(Args args) {
    return run_command(kSpliceCommand, args, read_options, run);
}

}  // namespace showtool

// showtool splice: showsplicer's save from the command line, through the same session and with
// the same English log lines.
#include <algorithm>
#include <filesystem>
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

constexpr const char* kHelp =
    "usage: showtool splice --source SRC --cues I,J,... --target TGT [--name TEXT] [--id TEXT]\n"
    "                       [--description TEXT] [--output PATH] [--force] [--no-backup]\n"
    "Appends copies of the cues I, J, ... of the show SRC, in ascending order, to the cue list of\n"
    "the show TGT, sets the target show's name, ID and description where given, and writes the\n"
    "result, as showsplicer's save does.\n"
    "\n"
    "  --cues I,J,...      cue indices as showsplicer shows them: 0 is the first\n"
    "  --name TEXT         the new show name (trimmed; left unchanged when empty)\n"
    "  --id TEXT           the new show ID, under \"ID\", or \"id\" where only that exists\n"
    "  --description TEXT  the new description\n"
    "  --output PATH       write here instead of over TGT\n"
    "  --force             replace PATH when it is another existing file\n"
    "  --no-backup         keep no copy of the file about to be replaced (by default it is\n"
    "                      copied to FILE.bak.STAMP first)\n"
    "\n"
    "Prints the lines showsplicer logs. A failed write changes nothing. Exit status: 0 when\n"
    "saved, 1 when the target could not be read or the file could not be backed up or written,\n"
    "2 for a usage error, an unusable source or an output that needs --force.";

// Entries with true take a value; force and no-backup are plain switches.
constexpr Option kOptions[] = {
    {"source", true},      {"cues", true},   {"target", true}, {"name", true}, {"id", true},
    {"description", true}, {"output", true}, {"force"},        {"no-backup"},
};

int fail(std::string_view message) {
    return usage_error("splice", message);
}

// For problems with the shows or the language file; fail above is for a wrong command line and
// goes through usage_error.
void error(const std::string& message) {
    error_line("showtool splice: " + showdoc::escape_controls(message));
}

// "2,0,5" -> {0, 2, 5}; false for anything but indices separated by commas.
bool parse_indices(std::string_view text, std::vector<std::size_t>& indices) {
    // Each pass parses the text up to the next comma. At the last piece find gives npos, substr
    // then takes all that is left, and the loop ends after storing it. On failure indices may hold
    // the pieces read so far, so callers must not use it.
    indices.clear();
    for (;;) {
        const std::size_t comma = text.find(',');
        unsigned long long index = 0;
        if (!parse_count(text.substr(0, comma), index))
            return false;
        indices.push_back(static_cast<std::size_t>(index));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // Sorting and removing duplicates turns "5,2,5" into {2, 5}: a cue is copied once however
    // often it is named. splice_command relies on the order, and on at least one index being
    // present, when it takes back() as the largest.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return true;
}

}  // namespace

int splice_command(Args args) {
    std::variant<Arguments, int> parsed = arguments_or_exit("splice", args, kOptions, kHelp);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    // Both shows are given through options, so a stray word is refused. With "--cues 1 2" the 2
    // ends up here and isn't silently dropped.
    if (!a.operands.empty())
        return fail("unexpected argument '" + a.operands.front() + "'");
    // The later code dereferences value() for these three without a null test.
    for (const char* required : {"source", "cues", "target"}) {
        if (a.value(required) == nullptr)
            return fail(std::string("--") + required + " is required");
    }
    std::vector<std::size_t> ticked;
    if (!parse_indices(*a.value("cues"), ticked))
        return fail("--cues takes cue indices separated by commas, 0 for the first");

    // The English log texts of the window, from the language file beside the program.
    const fs::path texts_file = showdoc::executable_dir(true) / "en.cfg";
    const showsplicer::Table english = showsplicer::load_language_file(texts_file);
    // An empty table means the texts couldn't be loaded. This is settled before the shows are
    // read, since the messages for failed loads are worded from the same table.
    if (english.empty()) {
        error("cannot read the English texts in " + showdoc::path_to_utf8(texts_file));
        return kExitUsage;
    }

    const showdoc::SystemClock clock;
    // The session carries the work from here on, in this order: load the source, load the target,
    // ask about the output, save. It is built on clock, which is declared first and so outlives
    // it.
    showsplicer::TransferSession session(clock);
    const std::string& source_name = *a.value("source");
    const showsplicer::LoadOutcome source =
        session.load_source(showdoc::path_from_utf8(source_name));
    if (!source.ok()) {
        error(source_name + ": " +
              showsplicer::load_failure_reason(english, showsplicer::Side::Source, source));
        return kExitUsage;
    }
    const std::size_t count = session.source_cues().size();
    // ticked is sorted, so testing its last element covers them all. With 4 cues, "0,4" is refused
    // because 4 is one past the last index, and a source without cues refuses any index.
    if (ticked.back() >= count) {
        error(source_name + ": there is no cue " + std::to_string(ticked.back()) +
              "; the source show has " + std::to_string(count) + " cues");
        return kExitUsage;
    }
    const std::string& target_name = *a.value("target");
    const showsplicer::LoadOutcome target =
        session.load_target(showdoc::path_from_utf8(target_name));
    // An unreadable target gives kExitFailed, while an unusable source above gives kExitUsage;
    // scripts can tell the two apart.
    if (!target.ok()) {
        error(target_name + ": " +
              showsplicer::load_failure_reason(english, showsplicer::Side::Target, target));
        return kExitFailed;
    }

    const std::string* output_name = a.value("output");
    // Without --output the result goes over the target show itself.
    const fs::path output = showdoc::path_from_utf8(output_name ? *output_name : target_name);
    // save_questions reports what needs a yes before writing. There is nobody to ask on the
    // command line, so --force is the answer to both questions and without it the command stops
    // with nothing written.
    const showsplicer::SaveQuestions questions = session.save_questions(output);
    if (questions.replaces_other_file && !a.has("force")) {
        error(showdoc::path_to_utf8(output) +
              " already exists and is not the target show; --force replaces it");
        return kExitUsage;
    }
    // Covers a file modified after the session loaded it. The status is kExitFailed here, not
    // kExitUsage, because the command line itself was fine.
    if (questions.target_changed_on_disk && !a.has("force")) {
        error(showdoc::path_to_utf8(output) +
              " changed on disk while it was being worked on; nothing was written");
        return kExitFailed;
    }

    showsplicer::SaveRequest request;
    request.ticked = ticked;
    // Only the entries given on the command line are set; the others keep the request's defaults.
    if (const std::string* name = a.value("name"))
        request.entries.name = *name;
    if (const std::string* id = a.value("id"))
        request.entries.id = *id;
    if (const std::string* description = a.value("description"))
        request.entries.description = *description;
    request.output = output;
    request.make_backup = !a.has("no-backup");
    const showsplicer::SaveOutcome outcome = session.save(request);
    // The lines are printed whether or not the save worked, so the reason for a failure is shown
    // before the status is returned.
    for (const std::string& line : showsplicer::save_log_lines(english, ticked, outcome))
        print_line(line);
    return outcome.saved() ? kExitOk : kExitFailed;
}

}  // namespace showtool

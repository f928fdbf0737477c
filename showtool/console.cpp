/*
 * Carries showtool's output, its interrupt flag and the helpers its subcommands share. Text lines
 * go through one writer to standard output or standard error, while the progress line goes through
 * a sink of its own and remembers how wide it stands on the terminal, so that it can be
 * overwritten or wiped. The first Ctrl+C only sets a flag, which a run is expected to poll and
 * which end_of_run turns into a failed exit status. Callers escape control characters before
 * handing text to the line functions, except for usage_error, which escapes its message itself.
 */
#include "console.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "showdoc/files.h"
#include "showdoc/targets.h"
#include "showdoc/text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace showtool {

namespace {

// Written by the interrupt handler and read by the run. A signal handler may only touch atomics
// that are lock-free, hence the check below.
std::atomic<bool> interrupt_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The length is passed along because a string_view need not end in a null character.
void write_line(std::FILE* stream, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The number of characters of UTF-8 text (continuation bytes don't count).
std::size_t width_of(std::string_view text) {
    std::size_t width = 0;
    for (const char c : text) {
        // Continuation bytes have the form 10xxxxxx. The "…" is three bytes, of which only the
        // first counts, so its width is 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    }
    return width;
}

// The last characters of text, at most max_width of them, with "…" in front when cut.
std::string tail_of(std::string_view text, std::size_t max_width) {
    if (width_of(text) <= max_width)
        return std::string(text);
    std::size_t start = text.size();
    // Walks back from the end and counts a character at its first byte, so the cut never falls
    // inside one. The "+ 1" keeps room for the "…": with a max_width of 50, a name of 60
    // characters keeps its last 49.
    for (std::size_t kept = 0; start > 0 && kept + 1 < max_width;) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            ++kept;
    }
    return "…" + std::string(text.substr(start));
}

#ifdef _WIN32
// TRUE tells Windows the event is dealt with; FALSE passes it to the next handler. Windows calls
// this on a thread of its own, so the flag has to be atomic here too.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    // The second one goes to the system's handler, which ends the program.
    return interrupt_flag.exchange(true) ? FALSE : TRUE;
}
#else
extern "C" void on_interrupt(int) {
    interrupt_flag.store(true);
    // The next Ctrl+C ends the program as usual.
    std::signal(SIGINT, SIG_DFL);
}
#endif

}  // namespace

Utf8Console::Utf8Console() {
#ifdef _WIN32
    // GetConsoleOutputCP gives 0 when it fails, and the destructor then restores nothing.
    previous_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
#endif
}

// The flush comes before the old code page returns; UTF-8 text still in the buffers would
// otherwise be shown in the wrong one.
Utf8Console::~Utf8Console() {
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    if (previous_ != 0)
        SetConsoleOutputCP(previous_);
#endif
}

void print_line(std::string_view line) {
    write_line(stdout, line);
}

void error_line(std::string_view line) {
    write_line(stderr, line);
}

int usage_error(std::string_view subcommand, std::string_view message) {
    // An empty subcommand adds no space: the lines then start with "showtool: " and "Try 'showtool
    // --help'."
    const std::string name = "showtool" + (subcommand.empty() ? "" : " " + std::string(subcommand));
    error_line(name + ": " + showdoc::escape_controls(message));
    error_line("Try '" + name + " --help'.");
    return kExitUsage;
}

bool error_is_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void catch_interrupts() {
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
#endif
}

const std::atomic<bool>& interrupted() {
    return interrupt_flag;
}

int end_of_run(const showdoc::BatchReport& report, std::string_view stop_line,
               std::string_view summary_line, bool unlisted) {
    if (!stop_line.empty())
        print_line(stop_line);
    print_line(summary_line);
    // A dry run counts only unreadable files as failures; a real run counts whatever the report
    // calls failed.
    const bool failed = report.dry_run ? report.unreadable > 0 : report.failed() > 0;
    return failed || unlisted || report.stopped || interrupted().load() ? kExitFailed : kExitOk;
}

// start_ is read from the member clock_, as the parameter has been moved from by then. This needs
// clock_ declared before start_ in the class, since members are initialized in that order.
ProgressLine::ProgressLine(bool enabled, Sink sink, Clock clock, std::chrono::milliseconds min_wait)
    : enabled_(enabled),
      sink_(std::move(sink)),
      clock_(std::move(clock)),
      start_(clock_()),
      min_wait_(min_wait) {}

void ProgressLine::show(std::size_t done, std::size_t total, std::string_view name) {
    if (!enabled_ || clock_() - start_ < min_wait_)
        return;
    std::string line = std::to_string(done) + "/" + std::to_string(total) + " " + tail_of(name, 50);
    const std::size_t width = width_of(line);
    // Spaces over what is left of a longer line before.
    if (width < shown_)
        line.append(shown_ - width, ' ');
    sink_("\r" + line);
    // The padding still stands on the terminal, so the width never shrinks here: after a line of
    // 40, one of 30 gets 10 spaces and shown_ stays 40, which is what clear() must blank.
    shown_ = std::max(width, shown_);
}

void ProgressLine::clear() {
    if (shown_ == 0)
        return;
    sink_("\r" + std::string(shown_, ' ') + "\r");
    shown_ = 0;
}

void ProgressLine::print_above(const std::vector<std::string>& lines, std::size_t done,
                               std::size_t total, std::string_view name) {
    clear();
    for (const std::string& line : lines)
        print_line(line);
    // Standard output is flushed first because the progress line may go to the same terminal by
    // another stream, and buffered lines would then land on top of it.
    if (enabled_) {
        std::fflush(stdout);
        show(done, total, name);
    }
}

OperandFiles operand_files(std::string_view subcommand, std::span<const std::string> operands) {
    std::vector<std::filesystem::path> targets;
    for (const std::string& operand : operands)
        targets.push_back(showdoc::path_from_utf8(operand));
    showdoc::ExpandedTargets expanded = showdoc::expand_targets(targets);
    // A folder that can't be listed doesn't stop the command: the files found elsewhere are still
    // returned, with unlisted set.
    for (const showdoc::Failure& failure : expanded.unlisted)
        error_line("showtool " + std::string(subcommand) + ": " +
                   showdoc::escape_controls(failure.description));
    return {std::move(expanded.files), !expanded.unlisted.empty()};
}

std::optional<blockcaster::Lang> english_texts(std::string_view subcommand,
                                               std::string_view needed) {
    const std::filesystem::path program_dir = showdoc::executable_dir(true);
    blockcaster::Lang lang = blockcaster::load_lang(program_dir, "en");
    // The one key that the caller needs stands as the test of whether the texts were loaded.
    if (!lang.data.contains(needed)) {
        error_line("showtool " + std::string(subcommand) + ": cannot read the English texts in " +
                   showdoc::escape_controls(showdoc::path_to_utf8(program_dir / "lang")));
        return std::nullopt;
    }
    return lang;
}

ProgressLine terminal_progress() {
    return ProgressLine(
        error_is_terminal(),
        [](std::string_view text) {
            // The line has no line end, so it is flushed explicitly to appear at once.
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        },
        [] { return std::chrono::steady_clock::now(); });
}

}  // namespace showtool

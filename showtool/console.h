// showtool's side of the terminal: UTF-8 lines on standard output and error, a progress line on
// a terminal, and Ctrl+C.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "args.h"
#include "blockcaster/core/lang.h"
#include "showdoc/batch_report.h"
#include "showdoc/targets.h"

namespace showtool {

// Exit statuses.
inline constexpr int kExitOk = 0;      // every file was handled
inline constexpr int kExitFailed = 1;  // a file failed, or the run was stopped
inline constexpr int kExitUsage = 2;   // a usage error or an unusable source

// Sets the console up for UTF-8 output for as long as the object lives (a Windows console's
// output code page; nothing to do elsewhere).
class Utf8Console {
  public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    unsigned previous_ = 0;
};

// One line of UTF-8 text and a line end.
void print_line(std::string_view line);  // standard output
void error_line(std::string_view line);  // standard error

// "showtool SUBCOMMAND: MESSAGE" on standard error, the message's control characters escaped,
// then where to find the usage; returns kExitUsage.
int usage_error(std::string_view subcommand, std::string_view message);

// Runs a subcommand as its command line declares it: the arguments parsed (parse_arguments) and
// read into its options by read, then run with them. --help prints the help (help_text) and ends
// with kExitOk; a usage error, of either, is told as usage_error tells it and ends with
// kExitUsage.
template <class Options>
int run_command(const Command& command, std::span<const std::string> args,
                showdoc::Result<Options> (*read)(const Arguments&), int (*run)(const Options&)) {
    showdoc::Result<Arguments> parsed = parse_arguments(args, command);
    if (!parsed)
        return usage_error(command.name, parsed.error());
    if (parsed->help) {
        print_line(help_text(command));
        return kExitOk;
    }
    showdoc::Result<Options> options = read(*parsed);
    if (!options)
        return usage_error(command.name, options.error());
    return run(*options);
}

// Whether standard error is a terminal (a console on Windows).
bool error_is_terminal();

// Ctrl+C (and Ctrl+Break on Windows): from now on the first sets the flag that interrupted()
// returns, so that a run stops after the files in progress; a second ends the program at once.
void catch_interrupts();
const std::atomic<bool>& interrupted();

// blockcaster's English texts, from the language files beside the program: the window logs the
// same lines. Nothing when they can't be read (needed, a key the subcommand uses, is missing),
// after "showtool SUBCOMMAND: cannot read the English texts in …" on standard error.
std::optional<blockcaster::Lang> english_texts(std::string_view subcommand,
                                               std::string_view needed);

// The end of a run over files (propagate, restore): its stop line when it has one, then its
// summary line, on standard output. Returns kExitFailed when a file failed (in a dry run: could
// not be read), a folder couldn't be listed (unlisted) or the run was stopped, else kExitOk.
int end_of_run(const showdoc::BatchReport& report, std::string_view stop_line,
               std::string_view summary_line, bool unlisted);

// A line that shows how far a run is, rewritten in place ("\r") on a terminal. Nothing is shown
// until the run has lasted min_wait, so that short runs leave no trace; clear() takes it away
// before other output is written to the same terminal.
class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sink = std::function<void(std::string_view)>;

    // enabled: whether to show anything at all (a terminal). The run starts now.
    ProgressLine(bool enabled, Sink sink, Clock clock,
                 std::chrono::milliseconds min_wait = std::chrono::milliseconds(500));

    // "12/200 show_012.json", the name cut from the left to keep the line short.
    void show(std::size_t done, std::size_t total, std::string_view name);
    // Removes the line when one is shown.
    void clear();
    // Prints lines on standard output above the line, then shows it again for done of total.
    void print_above(const std::vector<std::string>& lines, std::size_t done, std::size_t total,
                     std::string_view name);
    // Whether the line may be shown at all.
    bool enabled() const { return enabled_; }

  private:
    bool enabled_;
    Sink sink_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds min_wait_;
    std::size_t shown_ = 0;  // the width of the line on the terminal; 0 when none is shown
};

// The files that the operands name: show files, and folders for their target files (each file
// once, as blockcaster lists them), each with the folder operand that stands for it. A folder
// that can't be listed is named on standard error with the system's reason ("showtool
// SUBCOMMAND: cannot list '…': Permission denied").
struct OperandFiles {
    std::vector<showdoc::TargetFile> files;
    bool unlisted = false;  // a folder couldn't be listed: the command ends with kExitFailed
};
OperandFiles operand_files(std::string_view subcommand, std::span<const std::string> operands);

// A progress line on standard error when it is a terminal, on the steady clock.
ProgressLine terminal_progress();

}  // namespace showtool

// propagate_cli SOURCE CUE_INDEX SOURCE_GROUP TARGET_GROUP FOLDER [--backup] [--dry-run]
//               [--workers N]
//
// A whole propagation run without the window, for the process comparison: the block of group
// SOURCE_GROUP of cue CUE_INDEX (from 0) of SOURCE goes into group TARGET_GROUP of every cue of
// every target file of FOLDER, through the same engine and log texts (English) as the window.
// Prints one line per file and a summary line; exit status 0 when no file failed, 1 when one did
// or the run stopped, 2 on a usage or source error. --workers 0 (the default) uses one worker per
// hardware thread.
#include <atomic>
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h; left out of it by WIN32_LEAN_AND_MEAN
#include <shellapi.h>
#endif

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/target_files.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

namespace {

namespace fs = std::filesystem;

// The command line as UTF-8 texts (on Windows from the wide command line, never the code page).
std::vector<std::string> utf8_arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argv;
    int wargc = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargv != nullptr) {
        for (int i = 0; i < wargc; ++i)
            args.push_back(showdoc::path_to_utf8(fs::path(wargv[i])));
        LocalFree(wargv);
        return args;
    }
#endif
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

template <class N>
bool parse_number(std::string_view text, N& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage() {
    std::cerr << "usage: propagate_cli SOURCE CUE_INDEX SOURCE_GROUP TARGET_GROUP FOLDER "
                 "[--backup] [--dry-run] [--workers N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8_arguments(argc, argv);
    if (args.size() < 6)
        return usage();
    std::size_t cue_index = 0;
    int sg = 0;
    int tg = 0;
    if (!parse_number(args[2], cue_index) || !parse_number(args[3], sg) ||
        !parse_number(args[4], tg) || blockcaster::group_key(sg).empty() ||
        blockcaster::group_key(tg).empty())
        return usage();
    blockcaster::RunRequest request;
    request.make_backup = false;
    for (std::size_t i = 6; i < args.size(); ++i) {
        if (args[i] == "--backup")
            request.make_backup = true;
        else if (args[i] == "--dry-run")
            request.dry_run = true;
        else if (args[i] == "--workers" && i + 1 < args.size() &&
                 parse_number(args[i + 1], request.workers))
            ++i;
        else
            return usage();
    }

    showdoc::Result<showdoc::Document> source =
        showdoc::read_json(showdoc::path_from_utf8(args[1]));
    if (!source) {
        std::cerr << args[1] << ": " << source.error() << "\n";
        return 2;
    }
    const auto cues = blockcaster::find_cue_list(source->root());
    if (!cues) {
        std::cerr << args[1] << ": no cue list found\n";
        return 2;
    }
    if (cue_index >= cues->cues->size()) {
        std::cerr << args[1] << ": the cue list has " << cues->cues->size() << " cues\n";
        return 2;
    }
    const showdoc::Value& cue = (*cues->cues)[cue_index];
    const showdoc::Value* block =
        cue.is_object() ? cue.as_object().find(blockcaster::group_key(sg)) : nullptr;
    if (block == nullptr || block->is_null()) {
        std::cerr << args[1] << ": cue " << cue_index << " has no block in group " << sg << "\n";
        return 2;
    }

    request.files = blockcaster::list_target_files(showdoc::path_from_utf8(args[5]));
    request.target_key = std::string(blockcaster::group_key(tg));
    const blockcaster::Lang lang = blockcaster::load_lang(showdoc::executable_dir(true), "en");
    const showdoc::SystemClock clock;
    const std::atomic<bool> stop{false};
    const blockcaster::RunReport report = blockcaster::run_propagation(
        request, *block, clock, stop, [&lang](const blockcaster::FileOutcome& outcome) {
            for (const std::string& line : blockcaster::outcome_lines(lang, outcome))
                std::cout << line << '\n';
        });
    std::cout << blockcaster::summary_line(report) << " (" << report.workers << " workers)\n";
    return report.failed() == 0 && !report.stopped ? 0 : 1;
}

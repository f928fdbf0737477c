// propagate_cli SOURCE CUE_INDEX SOURCE_GROUP TARGET_GROUP FOLDER [--backup]
//
// A whole propagation run without the window: the block of group SOURCE_GROUP of cue CUE_INDEX
// (from 0) of SOURCE goes into group TARGET_GROUP of every cue of every "*.json" file in FOLDER.
// Prints one line per file and a summary; exit status 0 when every file was written, 1 when a
// file was skipped, 2 on a usage or source error.
#include <charconv>
#include <cstdio>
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
#include "blockcaster/core/propagate.h"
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

bool parse_number(std::string_view text, std::size_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage() {
    std::cerr << "usage: propagate_cli SOURCE CUE_INDEX SOURCE_GROUP TARGET_GROUP FOLDER "
                 "[--backup]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8_arguments(argc, argv);
    if (args.size() != 6 && args.size() != 7)
        return usage();
    bool backup = false;
    if (args.size() == 7) {
        if (args[6] != "--backup")
            return usage();
        backup = true;
    }
    std::size_t cue_index = 0;
    std::size_t sg = 0;
    std::size_t tg = 0;
    if (!parse_number(args[2], cue_index) || !parse_number(args[3], sg) ||
        !parse_number(args[4], tg) || sg < 1 || sg > 4 || tg < 1 || tg > 4)
        return usage();
    const std::string_view sk = blockcaster::group_key(static_cast<int>(sg));
    const std::string_view tk = blockcaster::group_key(static_cast<int>(tg));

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
    const showdoc::Value* block = (*cues->cues)[cue_index].as_object().find(sk);
    if (block == nullptr || block->is_null()) {
        std::cerr << args[1] << ": cue " << cue_index << " has no block in group " << sg << "\n";
        return 2;
    }

    const std::vector<fs::path> files =
        blockcaster::list_target_files(showdoc::path_from_utf8(args[5]));
    const std::string ts = blockcaster::now_ts();
    std::size_t ok = 0;
    std::size_t skip = 0;
    std::size_t changed = 0;
    for (const fs::path& file : files) {
        const std::string name = showdoc::path_to_utf8(file.filename());
        const blockcaster::FileOutcome outcome =
            blockcaster::propagate_file(file, *block, tk, backup, ts);
        if (!outcome.backup_error.empty())
            std::cout << name << ": backup failed: " << outcome.backup_error << "\n";
        switch (outcome.status) {
            case blockcaster::FileOutcome::Status::Written:
                std::cout << name << ": " << outcome.cues << " cues at " << outcome.cuepath << "\n";
                ++ok;
                changed += outcome.cues;
                break;
            case blockcaster::FileOutcome::Status::NoCueList:
                std::cout << name << ": skipped, no cue list\n";
                ++skip;
                break;
            case blockcaster::FileOutcome::Status::Failed:
                std::cout << name << ": error: " << outcome.error << "\n";
                ++skip;
                break;
        }
    }
    std::cout << "written " << ok << ", skipped " << skip << ", cues " << changed << "\n";
    return skip == 0 ? 0 : 1;
}

// The propagation run without the window: the engine over a folder of generated shows of about
// 1 MB each, the target group replaced in every cue, with and without backups, with one worker
// and with one per hardware thread.
//
// PROPAGATE_BENCH_FILES (default 200) and PROPAGATE_BENCH_KB (default 1024) change the folder.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/engine.h"
#include "show_generator.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

namespace {

namespace fs = std::filesystem;

std::size_t env_size(const char* name, std::size_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

// The generated folder with every file's original bytes, shared by all runs of the process.
struct Folder {
    fs::path dir;
    std::vector<fs::path> files;
    std::vector<std::string> originals;
    std::size_t total_bytes = 0;
    showdoc::Document block;
    std::string error;

    Folder() {
        const std::size_t count = env_size("PROPAGATE_BENCH_FILES", 200);
        const std::size_t kb = env_size("PROPAGATE_BENCH_KB", 1024);
        dir = fs::temp_directory_path() /
              ("propagate-bench-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        files = propagate_bench::generate_folder(dir, count, kb * 1024, 1, error);
        for (const fs::path& f : files) {
            showdoc::Result<std::string> bytes = showdoc::read_file_bytes(f);
            if (!bytes) {
                error = bytes.error();
                return;
            }
            total_bytes += bytes->size();
            originals.push_back(std::move(bytes).value());
        }
        // The block of group 4 of the first cue of another show.
        showdoc::Document source = propagate_bench::make_show(64 * 1024, 9999);
        const auto cues = blockcaster::find_cue_list(source.root());
        if (!cues) {
            error = "the source show has no cue list";
            return;
        }
        block = showdoc::Document::copy_of(*(*cues->cues)[0].as_object().find("quaternaryParams"));
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Puts every file back as generated and removes the backups of the last run.
    void restore() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".json")
                fs::remove(entry.path(), ec);
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            const showdoc::Status written = showdoc::replace_file_safely(files[i], originals[i]);
            if (!written)
                error = written.error();
        }
#ifndef _WIN32
        ::sync();  // the restored files don't wait on the disk inside the timed run
#endif
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_PropagateFolder(benchmark::State& state) {
    Folder& f = folder();
    if (!f.error.empty() || f.files.empty()) {
        state.SkipWithError(("cannot generate the folder: " + f.error).c_str());
        return;
    }
    blockcaster::RunRequest request;
    request.files = f.files;
    request.target_key = "params";
    request.make_backup = state.range(0) != 0;
    request.workers = static_cast<unsigned>(state.range(1));
    const showdoc::SystemClock clock;
    const std::atomic<bool> stop{false};
    std::size_t cues = 0;
    unsigned workers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        const blockcaster::RunResult ran =
            blockcaster::run_propagation(request, f.block.root(), clock, stop, {});
        if (ran.report.written != f.files.size()) {
            state.SkipWithError("a file was not written");
            return;
        }
        cues += ran.cues;
        workers = ran.report.workers;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.total_bytes));
    state.counters["files"] = static_cast<double>(f.files.size());
    state.counters["MB"] = static_cast<double>(f.total_bytes) / (1024.0 * 1024.0);
    state.counters["workers"] = workers;
    state.counters["cues/s"] =
        benchmark::Counter(static_cast<double>(cues), benchmark::Counter::kIsRate);
}

// backup: 0 or 1; workers: 1, or 0 for one per hardware thread.
BENCHMARK(BM_PropagateFolder)
    ->ArgNames({"backup", "workers"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// The transfer session without a window, on a generated source and target of 20,000 cues (about
// 20 MB) each: loading each side, the question check before a save (which reads and hashes the
// target), and a save of all 20,000 source cues with a backup.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showsplicer/core/fingerprint.h"
#include "showsplicer/core/session.h"
#include "splice_shows.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCues = 20000;

// The two generated shows as files in a folder of their own.
struct Shows {
    std::string source_text = splice_bench::make_show_text(kCues, 1);
    std::string target_text = splice_bench::make_show_text(kCues, 2);
    fs::path folder;
    fs::path source;
    fs::path target;

    Shows() {
        folder = fs::temp_directory_path() /
                 ("splice-bench-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder);
        source = folder / "source.json";
        target = folder / "target.json";
        put(source, source_text);
        put(target, target_text);
    }
    ~Shows() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static void put(const fs::path& path, const std::string& text) {
        if (const showdoc::Status written = showdoc::replace_file_safely(path, text); !written) {
            throw std::runtime_error(written.error());
        }
    }
    // Removes the backups a save left.
    void tidy() const {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".bak.") != std::string::npos) {
                fs::remove(entry.path());
            }
        }
    }
};

const Shows& shows() {
    static const Shows instance;
    return instance;
}

const showdoc::FixedClock kClock({2026, 12, 15, 10, 15, 0});

void BM_LoadSource(benchmark::State& state) {
    shows();  // made before the time is taken
    showsplicer::TransferSession session(kClock);
    for (auto _ : state) {
        if (!session.load_source(shows().source).ok()) {
            state.SkipWithError("cannot load the source");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shows().source_text.size()));
}
BENCHMARK(BM_LoadSource)->Unit(benchmark::kMillisecond);

void BM_LoadTarget(benchmark::State& state) {
    showsplicer::TransferSession session(kClock);
    for (auto _ : state) {
        if (!session.load_target(shows().target).ok()) {
            state.SkipWithError("cannot load the target");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shows().target_text.size()));
}
BENCHMARK(BM_LoadTarget)->Unit(benchmark::kMillisecond);

void BM_ContentHash(benchmark::State& state) {
    const std::string& text = shows().target_text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(showsplicer::content_hash(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ContentHash)->Unit(benchmark::kMillisecond);

void BM_SaveQuestions(benchmark::State& state) {
    showsplicer::TransferSession session(kClock);
    if (!session.load_target(shows().target).ok()) {
        state.SkipWithError("cannot load the target");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.save_questions(shows().target, {0}));
    }
}
BENCHMARK(BM_SaveQuestions)->Unit(benchmark::kMillisecond);

// All 20,000 source cues into the 20 MB target, with a backup; the target file is put back
// between the runs, outside the time measured.
void BM_SaveAllCues(benchmark::State& state) {
    showsplicer::TransferSession session(kClock);
    std::vector<std::size_t> all(kCues);
    std::iota(all.begin(), all.end(), std::size_t{0});
    if (!session.load_source(shows().source).ok()) {
        state.SkipWithError("cannot load the source");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Shows::put(shows().target, shows().target_text);
        shows().tidy();
        const bool loaded = session.load_target(shows().target).ok();
        state.ResumeTiming();
        if (!loaded || !session.save({all, {}, shows().target, true, {}}).saved()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    shows().tidy();
}
BENCHMARK(BM_SaveAllCues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

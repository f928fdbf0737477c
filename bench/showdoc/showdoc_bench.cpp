// Reading, writing and the read-change-write round trip of a generated show file of about 20 MB,
// and the round trip of a show of that size that is mostly one string.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "show_generator.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

namespace fs = std::filesystem;

namespace {

// A target in decimal megabytes: the generator stops at whole cues, so the rates below use the
// real text size.
constexpr std::size_t kShowBytes = 20 * 1000 * 1000;

// The generated show, once as text and once as a file in a folder of its own.
struct ShowFile {
    std::string text;
    fs::path folder;
    fs::path path;

    ShowFile() {
        text = showdoc::bench::make_show_text(kShowBytes);
        // The clock's tick count in the name gives each process a folder of its own.
        folder = fs::temp_directory_path() /
                 ("showdoc-bench-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder);
        path = folder / "show.json";
        const showdoc::Status written = showdoc::replace_file_safely(path, text);
        if (!written)
            throw std::runtime_error(written.error());
    }
    // Also removes what the write benchmarks leave in the folder. The error_code overload reports
    // a failure there instead of throwing out of a destructor.
    ~ShowFile() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Built on the first call and shared from then on. Each benchmark calls it before its loop, so
// generating the show is never timed.
const ShowFile& show_file() {
    static const ShowFile file;
    return file;
}

void BM_ParseJson(benchmark::State& state) {
    const std::string& text = show_file().text;
    for (auto _ : state) {
        // r is destroyed at the end of each pass, so freeing the document is part of the measured
        // time.
        showdoc::Result<showdoc::Document> r = showdoc::parse_json(text);
        if (!r)
            state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    // Ten passes over 20 MB count as 200 MB, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond);

void BM_ReadJson(benchmark::State& state) {
    const ShowFile& file = show_file();
    for (auto _ : state) {
        // The file holds the same bytes that BM_ParseJson takes from memory, so the two rates can
        // be set side by side.
        showdoc::Result<showdoc::Document> r = showdoc::read_json(file.path);
        if (!r)
            state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}
BENCHMARK(BM_ReadJson)->Unit(benchmark::kMillisecond);

void BM_PrettyJson(benchmark::State& state) {
    // Parsed once outside the loop, so only the writing to text is measured.
    const showdoc::Document doc = showdoc::parse_json(show_file().text).value();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = showdoc::pretty_json(doc.root());
        // Taken from the text produced, which lacks the final line feed of the file.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PrettyJson)->Unit(benchmark::kMillisecond);

void BM_WriteJson(benchmark::State& state) {
    const ShowFile& file = show_file();
    const showdoc::Document doc = showdoc::parse_json(file.text).value();
    // A name of its own keeps show.json unchanged for the benchmarks that read it; passes after
    // the first replace an existing file.
    const fs::path out = file.folder / "written.json";
    for (auto _ : state) {
        const showdoc::Status w = showdoc::write_json(out, doc.root());
        if (!w)
            state.SkipWithError(w.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}
BENCHMARK(BM_WriteJson)->Unit(benchmark::kMillisecond);

// Reads the show, changes its name and one group block of every cue, writes it back.
void BM_RoundTrip(benchmark::State& state) {
    const ShowFile& file = show_file();
    const fs::path out = file.folder / "round_trip.json";
    for (auto _ : state) {
        showdoc::Result<showdoc::Document> r = showdoc::read_json(file.path);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            // Leaves the loop because a failed result has no root to work on below.
            break;
        }
        // The finds are used without a null check because make_show always writes these keys and
        // at least one cue: its count is a quotient plus 1.
        showdoc::Object& show = r->root().as_object().find("show")->as_object();
        show.set("name").set_string("Changed");
        showdoc::Array& cues = show.find("patternCue")->as_array();
        // The loop below changes cue 0 as well, so the block is copied into a document of its own
        // instead of being referred to inside a cue that is being modified.
        const showdoc::Document block =
            showdoc::Document::copy_of(*cues[0].as_object().find("params"));
        for (showdoc::Value& cue : cues)
            cue.as_object().set_copy("quaternaryParams", block.root());
        const showdoc::Status w = showdoc::write_json(out, r->root());
        if (!w)
            state.SkipWithError(w.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.text.size()));
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

// A show of about 20 MB that is mostly one string with escapes (make_one_string_show_text): the
// string is decoded into the document as it is read and written in pieces.
void BM_RoundTripOneString(benchmark::State& state) {
    const ShowFile& file = show_file();
    const std::string text = showdoc::bench::make_one_string_show_text(kShowBytes);
    const fs::path in = file.folder / "one_string.json";
    const fs::path out = file.folder / "one_string_out.json";
    // The input is written once, before timing starts; on failure the benchmark ends without a
    // pass.
    if (const showdoc::Status written = showdoc::replace_file_safely(in, text); !written) {
        state.SkipWithError(written.error().c_str());
        return;
    }
    for (auto _ : state) {
        showdoc::Result<showdoc::Document> r = showdoc::read_json(in);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
        // Just the name changes, so the long description goes from reader to writer as it was
        // read.
        r->root().as_object().find("show")->as_object().set("name").set_string("Changed");
        const showdoc::Status w = showdoc::write_json(out, r->root());
        if (!w)
            state.SkipWithError(w.error().c_str());
    }
    // Counts this show's own text, not the shared file's, since the two sizes differ.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RoundTripOneString)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs the benchmarks registered above, so it has to stand outside the unnamed
// namespace.
BENCHMARK_MAIN();

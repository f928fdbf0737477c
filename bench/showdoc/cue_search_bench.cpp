// The search for the cue list (find_cue_list) on a show nested as deep as the reader takes, with
// many empty objects beside each level and no cue list: the search's hardest case. The document
// is read once; each iteration searches it whole. The whole process, with its peak memory:
//   make_show_file nested.json 24 nested && /usr/bin/time -v showtool cues nested.json
#include <benchmark/benchmark.h>

#include <string>

#include "blockcaster/core/cuelist.h"
#include "show_generator.h"
#include "showdoc/json.h"

namespace {

void BM_FindCueListInANestedShow(benchmark::State& state) {
    const std::string text =
        showdoc::bench::make_nested_show_text(static_cast<std::size_t>(state.range(0)) << 20);
    showdoc::Result<showdoc::Document> read = showdoc::parse_json(text);
    if (!read) {
        state.SkipWithError(read.error().c_str());
        return;
    }
    for (auto _ : state) {
        const auto found = blockcaster::find_cue_list(read->root());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindCueListInANestedShow)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

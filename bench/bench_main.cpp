// kvx_bench: every path of the table timed with Google Benchmark. Each
// benchmark reports its time per run and, as a rate, the units it covers
// (pixels, glyphs, frames, pictures, redraws); bench/run.sh turns the
// medians of repeated runs into time per unit.
#include <benchmark/benchmark.h>

#include "bench_paths.h"

int main(int argc, char** argv) {
    for (const bench_path& p : bench_paths()) {
        benchmark::RegisterBenchmark(p.name.c_str(), [&p](benchmark::State& state) {
            p.setup();
            p.run();  // warm: tables, files in the page cache, first-use costs,
            p.run();  // the glyph cache's stores (made on a glyph's second draw)
            for (auto _ : state) {
                p.run();
                benchmark::ClobberMemory();
            }
            state.counters["units"] = benchmark::Counter(p.units_per_run * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
        });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

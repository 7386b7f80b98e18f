// The pixel paths the benchmarks measure, each beside its floor (the least
// work that stores the same bytes at the same addresses) or its peer, in one
// table shared by the timing program (kvx_bench, Google Benchmark) and the
// instruction counter (kvx_bench_count, run under callgrind). Both run the
// very same functions, so time and instruction counts describe one thing.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct bench_path {
    std::string name;           // "putch/8x8_1bit_transparent", "floor/memset_frame", ...
    std::string unit;           // what one run is counted in: "pixel", "glyph", "frame", ...
    double units_per_run;       // how many of them one run() does
    std::function<void()> setup;  // puts the machine in the state run() expects
    std::function<void()> run;    // one run; it may be repeated without a new setup
};

// A goal: `path` over `against` (per unit) at most `limit`; with `against`
// empty, `limit` is an absolute bound in microseconds per unit.
struct bench_goal {
    std::string path;
    std::string against;
    double limit;
};

// Every path, in the order of the table. Building it makes the fonts and
// checks that the PCX pictures are there; a path whose input is missing is
// left out, with a line on stderr.
const std::vector<bench_path>& bench_paths();
const std::vector<bench_goal>& bench_goals();

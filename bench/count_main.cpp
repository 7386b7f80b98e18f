// kvx_bench_count: the paths of the table for callgrind. Each path is set up
// and run twice to warm it (the glyph cache makes a glyph's stores the
// second time it is drawn with the same bytes), then its counters are zeroed, it runs `runs`
// times and callgrind dumps the counts under the path's name:
//
//   valgrind --tool=callgrind --callgrind-out-file=OUT/callgrind.out
//            kvx_bench_count [runs] [name-substring]
//
// Without valgrind it just runs the paths. `--list` prints one line a path
// (name, unit, units per run) and `--goals` one line a goal (path, against
// or "-", limit), for the script that makes the table; `--load-pcx FILE`
// loads one picture between two marks, for strace.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "GRAPH.h"

#include "bench_paths.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const bench_path& p : bench_paths())
            std::printf("%s %s %g\n", p.name.c_str(), p.unit.c_str(), p.units_per_run);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--goals") == 0) {
        for (const bench_goal& g : bench_goals())
            std::printf("%s %s %.17g\n", g.path.c_str(), g.against.empty() ? "-" : g.against.c_str(), g.limit);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--load-pcx") == 0) {
        // One PCX_LOAD between two marks on stderr, for counting its system
        // calls under strace.
        pcx_picture_typ picture{};
        PCX_INIT(&picture);
        (void)!write(2, "<load>", 6);
        const int16_t done = PCX_LOAD(argv[2], &picture, 0);
        (void)!write(2, "</load>", 7);
        return done == 1 ? 0 : 1;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* only = argc > 2 ? argv[2] : "";
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [runs] [name-substring] | --list | --goals\n", argv[0]);
        return 2;
    }
    for (const bench_path& p : bench_paths()) {
        if (p.name.find(only) == std::string::npos) continue;
        p.setup();
        p.run();
        p.run();
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < runs; ++i) p.run();
        CALLGRIND_DUMP_STATS_AT(p.name.c_str());
    }
    return 0;
}

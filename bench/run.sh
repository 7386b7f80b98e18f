#!/usr/bin/env bash
# Builds the Release tree, times every pixel path with Google Benchmark
# (repeated runs, medians), counts its instructions with callgrind and
# prints the table of paths, floors, peers, ratios and goals.
#   bench/run.sh [repetitions]      (default 10)
#   KVX_BENCH_CPU=n      the core the timings run on (default 2)
#   KVX_BENCH_MIN_TIME=s the least time of each timed run (default 0.2)
#   KVX_BENCH_BUILD=dir bench/run.sh   another build folder (default build-bench)
#   KVX_BENCH_JOBS=n     build jobs (default 5)
# Results stay in <build>/bench/results: timings.json, callgrind.out.*, table.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KVX_BENCH_BUILD:-build-bench}
reps=${1:-10}
runs=10   # runs of each path counted by callgrind

# the benchmark library, SDL2_image, ImageMagick, valgrind and the fonts
scripts/deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKVX_WINDOW=OFF -DKVX_TESTS=OFF -DKVX_BENCH=ON >/dev/null
cmake --build "$build" -j"${KVX_BENCH_JOBS:-5}" --target kvx_bench kvx_bench_count >/dev/null
bin="$build/bench"
out="$bin/results"
mkdir -p "$out"
rm -f "$out"/callgrind.out*

echo "timing: $bin/kvx_bench --benchmark_repetitions=$reps" >&2
taskset -c "${KVX_BENCH_CPU:-2}" "$bin/kvx_bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="${KVX_BENCH_MIN_TIME:-0.2}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/timings.json" --benchmark_out_format=json >/dev/null
# glibc fills and copies big blocks with rep stosb / rep movsb, which
# callgrind counts once per byte; with the thresholds raised it uses its
# vector loops, whose instructions count like any others. Timings keep the
# defaults.
tunables=glibc.cpu.x86_rep_stosb_threshold=0x7fffffff:glibc.cpu.x86_rep_movsb_threshold=0x7fffffff
echo "counting: GLIBC_TUNABLES=$tunables valgrind --tool=callgrind $bin/kvx_bench_count $runs" >&2
GLIBC_TUNABLES=$tunables valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
  "$bin/kvx_bench_count" "$runs" >/dev/null 2>"$out/callgrind.log"
# PCX_LOAD's system calls: those strace sees between the two marks.
if command -v strace >/dev/null; then
  strace -o "$out/strace.txt" "$bin/kvx_bench_count" --load-pcx "$bin/pictures/flat.pcx" 2>/dev/null || true
  sed -n '/"<load>"/,/"<\/load>"/p' "$out/strace.txt" | grep -vc '^write(2' >"$out/pcx_syscalls.txt" || true
fi
"$bin/kvx_bench_count" --list >"$out/paths.txt"
"$bin/kvx_bench_count" --goals >"$out/goals.txt"

python3 - "$out" "$runs" <<'PY' | tee "$out/table.md"
import glob, json, os, re, subprocess, sys
out, runs = sys.argv[1], int(sys.argv[2])
units = {}
order = []
for line in open(os.path.join(out, "paths.txt")):
    name, unit, n = line.split()
    units[name] = (unit, float(n))
    order.append(name)
ns = {}
for b in json.load(open(os.path.join(out, "timings.json")))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        assert b["time_unit"] == "ns"
        ns[b["run_name"]] = b["cpu_time"] / units[b["run_name"]][1]
ir = {}
for f in glob.glob(os.path.join(out, "callgrind.out.*")):
    text = open(f).read()
    m = re.search(r"^desc: Trigger: Client Request: (\S+)$", text, re.M)
    t = re.search(r"^totals: (\d+)", text, re.M)
    if m and t and m.group(1) in units:
        ir[m.group(1)] = int(t.group(1)) / runs / units[m.group(1)][1]

def fmt_ns(v):
    return f"{v:.3g}" if v < 100 else f"{v:,.0f}"

cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"Machine: {cpu}, nproc {os.cpu_count()}, load average {open('/proc/loadavg').read().split()[0]}")
print()
print("| path | unit | ns per unit (median) | instructions per unit |")
print("|---|---|---:|---:|")
for n in order:
    print(f"| `{n}` | {units[n][0]} | {fmt_ns(ns[n]) if n in ns else '-'} | {ir[n]:.4g} |" if n in ir else
          f"| `{n}` | {units[n][0]} | {fmt_ns(ns[n]) if n in ns else '-'} | - |")
print()
print("| goal | time ratio | instruction ratio | limit | met (time) |")
print("|---|---:|---:|---:|---|")
for line in open(os.path.join(out, "goals.txt")):
    path, against, limit = line.split()
    limit = float(limit)
    if path not in ns:
        continue
    if against == "-":
        us = ns[path] / 1000
        print(f"| `{path}` | {us:.1f} µs | {ir.get(path, 0):,.0f} instr | < {limit:g} µs | {'yes' if us < limit else 'NO'} |")
        continue
    if against not in ns:
        continue
    t = ns[path] / ns[against]
    i = ir[path] / ir[against] if path in ir and against in ir else float("nan")
    print(f"| `{path}` / `{against}` | {t:.2f} | {i:.2f} | {limit:.3g} | {'yes' if t <= limit else 'NO'} |")
calls = os.path.join(out, "pcx_syscalls.txt")
if os.path.exists(calls):
    n = int(open(calls).read().strip() or 0)
    print()
    print(f"PCX_LOAD system calls for one picture: {n} (goal: at most 5, {'met' if n <= 5 else 'NOT met'})")
PY

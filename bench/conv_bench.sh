#!/usr/bin/env bash
# The converter beside the font tools people use, as whole processes on the
# same files, timed by hyperfine in one run and printed as ratios to kvxconv:
#   - Unifont's BDF (all of Plane 0 from unifont.hex through hex2bdf, about
#     57,000 glyphs in 9 MB): kvxconv to .kvx and to PSF (the 256 glyphs of
#     its code page), bdftopcf (every glyph), bdf2psf (256) and FontForge
#     (open and write BDF again);
#   - the PCF bdftopcf makes of it: pcf2bdf, and kvxconv when it reads PCF;
#   - Terminus 8x16 (256 glyphs, as pcf2bdf gives it), where starting the
#     process is most of the work: the same tools.
#   bench/conv_bench.sh [runs]     (default 10 runs of each command)
# Needs Debian's unifont, unifont-bin, xfonts-utils, xfonts-terminus,
# pcf2bdf, bdf2psf, fontforge and hyperfine (scripts/deps.sh test).
# Results stay in build-bench/conv-bench: the fonts, hyperfine's JSON, table.md.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
build=${KVX_BENCH_BUILD:-build-bench}
out="$build/conv-bench"
mkdir -p "$out"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKVX_WINDOW=OFF -DKVX_TESTS=OFF >"$build/conv-bench.build.log" 2>&1
cmake --build "$build" -j6 --target kvxconv >>"$build/conv-bench.build.log" 2>&1 ||
  { tail -20 "$build/conv-bench.build.log" >&2; exit 1; }
kvxconv="$(pwd)/$build/tools/kvxconv/kvxconv"
for tool in hyperfine hex2bdf bdftopcf pcf2bdf bdf2psf fontforge python3; do
  command -v "$tool" >/dev/null || { echo "conv_bench: $tool is not installed (scripts/deps.sh test)" >&2; exit 1; }
done

cd "$out"
[ -s unifont.bdf ] || hex2bdf </usr/share/unifont/unifont.hex >unifont.bdf
[ -s unifont.pcf ] || bdftopcf -o unifont.pcf unifont.bdf
[ -s terminus.bdf ] || pcf2bdf -o terminus.bdf /usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz
sets=/usr/share/bdf2psf
set_list="$sets/ascii.set+$sets/linux.set+$sets/useful.set"
ff_script='Open($1); Generate($2, "bdf")'

# One hyperfine run of the commands for one input; kvxconv's first.
bench() {
  local name=$1
  shift
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$name.json" "$@" >"$name.log" 2>&1 ||
    { cat "$name.log" >&2; exit 1; }
}
bench unifont \
  -n "kvxconv BDF to .kvx" "$kvxconv unifont.bdf u.kvx" \
  -n "kvxconv BDF to PSF" "$kvxconv unifont.bdf u.psf" \
  -n "bdftopcf" "bdftopcf -o u.pcf unifont.bdf" \
  -n "bdf2psf" "bdf2psf --fb unifont.bdf $sets/standard.equivalents $set_list 256 u2.psf" \
  -n "FontForge BDF to BDF" "fontforge -quiet -lang=ff -c '$ff_script' unifont.bdf ff.bdf"
pcf_args=(-n "pcf2bdf" "pcf2bdf -o u2.bdf unifont.pcf")
if "$kvxconv" unifont.pcf pcf.kvx >/dev/null 2>&1; then
  pcf_args=(-n "kvxconv PCF to .kvx" "$kvxconv unifont.pcf pcf.kvx" "${pcf_args[@]}")
fi
bench unifont_pcf "${pcf_args[@]}"
bench terminus \
  -n "kvxconv BDF to .kvx" "$kvxconv terminus.bdf t.kvx" \
  -n "kvxconv BDF to PSF" "$kvxconv terminus.bdf t.psf" \
  -n "bdftopcf" "bdftopcf -o t.pcf terminus.bdf" \
  -n "bdf2psf" "bdf2psf --fb terminus.bdf $sets/standard.equivalents $set_list 256 t2.psf" \
  -n "FontForge BDF to BDF" "fontforge -quiet -lang=ff -c '$ff_script' terminus.bdf fft.bdf"

python3 - "$runs" unifont unifont_pcf terminus >table.md <<'EOF'
import json
import sys
runs = sys.argv[1]
import os
titles = {"unifont": "Unifont BDF, %d bytes", "unifont_pcf": "Unifont PCF, %d bytes",
          "terminus": "Terminus 8x16 BDF, %d bytes"}
files = {"unifont": "unifont.bdf", "unifont_pcf": "unifont.pcf", "terminus": "terminus.bdf"}
print("Whole processes, hyperfine, %s runs each after 2 warm-ups. Wall: the median;" % runs)
print("CPU: the mean of user + system time; ratio: the command's median wall time over")
print("the first kvxconv command's on the same file. kvxconv's wall time includes the")
print("fsync of its durable replace of the output, which the other tools do not do.\n")
for name in sys.argv[2:]:
    results = json.load(open(name + ".json"))["results"]
    print("%s\n" % (titles[name] % os.path.getsize(files[name])))
    print("| command | wall ms | min-max ms | CPU ms | ratio to kvxconv |")
    print("| --- | ---: | ---: | ---: | ---: |")
    base = results[0]["median"]
    for r in results:
        print("| %s | %.1f | %.1f-%.1f | %.1f | %.2f |" % (r["command"], r["median"] * 1000, r["min"] * 1000,
              r["max"] * 1000, (r["user"] + r["system"]) * 1000, r["median"] / base))
    print()
EOF
cat table.md

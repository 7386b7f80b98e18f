#!/usr/bin/env bash
# The long runs of the hostile-input tests, for a release or after a change to
# a loader or the editor (scripts/test.sh runs the same tools briefly):
#   - each fuzz target for RUNS inputs (ten million) on WORKERS processes;
#   - the monkey test of the editor for EVENTS random events (a million) on
#     two seeds, and a tenth of that with the free memory made short (run
#     as root, each monkey gives a tenth of its events to a run as nobody).
# Everything runs under AddressSanitizer and UndefinedBehaviorSanitizer.
# Corpora grow in build/fuzz-long/<target>/corpus (kept between runs); a
# finding stops its target and leaves its input in build/fuzz-long/<target>/
# (crash-*, leak-*, timeout-*), a monkey fault its script in build/fuzz-long/.
# The workers of a target take each other's new inputs every 10 seconds
# (-reload; at every second the listing of a corpus of a thousand files
# took a tenth of fuzz_font's time).
#
#   scripts/fuzz-long.sh                     all of it
#   RUNS=1000000 WORKERS=2 scripts/fuzz-long.sh font
#   EVENTS=200000 scripts/fuzz-long.sh monkey
#   TIME=1800 BUILD=0 scripts/fuzz-long.sh conv-pcf   each worker stops after
#     30 minutes; build/fuzz used as it is (else built with JOBS jobs, 5)
#   WORKERS=4 scripts/fuzz-long.sh conv-bdf conv-gzip   the converter's readers
#     (conv-NAME for each NAME of tests/tools/fuzz/readers.txt, such as
#     conv-bmfont_text; "conv" is all of them), seeded by
#     tests/tools/fuzz/make_seeds.sh, with the converter's memory limits
#   INSTRUMENTED=1 WORKERS=10 scripts/fuzz-long.sh conv-png conv-freetype
#     the same with libpng and FreeType built from Debian's sources with the
#     sanitizers and coverage counters (scripts/fuzz-instrumented-libs.sh),
#     in build/fuzz-inst; corpora and findings in build/fuzz-long-inst
#
# Replaying a finding: build/fuzz/tests/hostile/fuzz_font FILE, or
# build/fuzz/tests/hostile/kvx_monkey --replay SCRIPT --share build/fuzz/share.
# On the 15-core development machine, niced beside other builds (load
# 10-40), ten million inputs took one worker about 40 s (rom), 5 minutes
# (gzip), 10 (yaff), 26 (png), 27 (hex), 34 (bdf), 45-50 (psf, cpi), 55
# (fuzz_pcx), 65 (winfnt), 67 (otb), 80 (fuzz_font), 90 (freetype) and 150
# (pcf, 1,100 inputs a second): give the slow ones more WORKERS. A million
# monkey events took 80 s (two processes).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${RUNS:-10000000}"
WORKERS="${WORKERS:-3}"
EVENTS="${EVENTS:-1000000}"
JOBS="${JOBS:-5}"    # build jobs
BUILD="${BUILD:-1}"  # 0: use build/fuzz as it stands (runs side by side)
TIME="${TIME:-0}"    # seconds: a target's workers stop then, short of RUNS or not
INSTRUMENTED="${INSTRUMENTED:-0}"  # 1: build/fuzz-inst, libpng and FreeType instrumented
if [ $# -eq 0 ]; then set -- font pcx monkey conv; fi
readers=tests/tools/fuzz/readers.txt
CONV_READERS="$(grep -v '^#' "$readers" | awk '{print $1}')"
expanded=()
for target in "$@"; do
  if [ "$target" = conv ]; then
    for r in $CONV_READERS; do expanded+=("conv-$r"); done
  else
    expanded+=("$target")
  fi
done
set -- "${expanded[@]}"

fb=fuzz
out=build/fuzz-long
if [ "$INSTRUMENTED" != 0 ]; then
  fb=fuzz-inst
  out=build/fuzz-long-inst
  if [ "$BUILD" != 0 ]; then JOBS="$JOBS" scripts/fuzz-instrumented-libs.sh; fi
elif [ "$BUILD" != 0 ]; then
  cmake --preset fuzz >/dev/null
fi
if [ "$BUILD" != 0 ]; then
  cmake --build build/$fb -j"$JOBS" --target fuzz_font fuzz_pcx kvx_monkey kvx_editor_files kvx_fonts
  cmake --build build/$fb -j"$JOBS" --target conv_fuzz_targets kvxconv
fi
mkdir -p "$out"

for target in "$@"; do
  case "$target" in
    font | pcx)
      dir="$out/$target"
      mkdir -p "$dir/corpus" "$dir/extra"
      cp build/$fb/share/naples.kvx build/$fb/share/kvxfont.pcx "$dir/extra/"
      echo "== fuzz_$target: $RUNS inputs on $WORKERS workers =="
      per_job=$(( (RUNS + WORKERS - 1) / WORKERS ))
      # No allocation stacks kept (a finding replayed shows them): fuzz_pcx
      # spent 8% of its time recording them.
      ( cd "$dir" && time ASAN_OPTIONS=malloc_context_size=0 ../../$fb/tests/hostile/fuzz_"$target" \
          -jobs="$WORKERS" -workers="$WORKERS" -reload=10 \
          -runs="$per_job" -max_total_time="$TIME" -print_final_stats=1 -artifact_prefix=./ \
          corpus ../../../tests/hostile/seeds/"$target" extra )
      grep -h "stat::number_of_executed_units" "$dir"/fuzz-*.log
      ;;
    monkey)
      echo "== the monkey: $EVENTS events on two seeds, $((EVENTS / 10)) with short memory =="
      half=$(( EVENTS / 2 ))
      build/$fb/tests/hostile/kvx_monkey --seed 1001 --events "$half" --share build/$fb/share \
        --fault-dir "$out" &
      first=$!
      build/$fb/tests/hostile/kvx_monkey --seed 1002 --events "$half" --share build/$fb/share \
        --fault-dir "$out"
      wait "$first"
      KVX_MONKEY_LOW_MEMORY=1 build/$fb/tests/hostile/kvx_monkey --seed 1003 \
        --events $(( EVENTS / 10 )) --share build/$fb/share --fault-dir "$out"
      ;;
    conv-*)
      reader=${target#conv-}
      reader=${reader//-/_}  # conv-bmfont-text names bmfont_text too
      max_len=$(awk -v r="$reader" '$1 == r {print $4}' "$readers")
      if [ -z "$max_len" ]; then echo "$0: no reader $reader in $readers" >&2; exit 2; fi
      dir="$out/$target"
      mkdir -p "$dir/corpus"
      rm -rf "$dir/seeds"
      tests/tools/fuzz/make_seeds.sh "$dir/seeds" build/$fb/tools/kvxconv/kvxconv build/$fb/share
      dict=()
      [ -f tests/tools/fuzz/$reader.dict ] && dict=(-dict=../../../tests/tools/fuzz/$reader.dict)
      echo "== fuzz_conv_$reader: $RUNS inputs on $WORKERS workers =="
      per_job=$(( (RUNS + WORKERS - 1) / WORKERS ))
      # A reader that holds what a file claims is stopped by the limits: no
      # one allocation over 128 MB, no process over 1 GB. Inputs of at most
      # MAX_LEN of readers.txt, and no allocation stacks kept (a finding
      # replayed shows them), keep a worker at thousands a second. An input
      # that takes a reader 20 s is a finding too (-timeout).
      ( cd "$dir" && time ASAN_OPTIONS=malloc_context_size=0 ../../$fb/tests/tools/fuzz/fuzz_conv_"$reader" \
          -jobs="$WORKERS" -workers="$WORKERS" -reload=10 -runs="$per_job" -max_total_time="$TIME" -max_len="$max_len" \
          -malloc_limit_mb=128 \
          -rss_limit_mb=1024 -timeout=20 "${dict[@]}" -print_final_stats=1 -artifact_prefix=./ corpus "seeds/$reader" )
      grep -h "stat::number_of_executed_units" "$dir"/fuzz-*.log
      ;;
    *) echo "usage: $0 [font] [pcx] [monkey] [conv | conv-READER...]" >&2; exit 2 ;;
  esac
done

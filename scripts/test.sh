#!/usr/bin/env bash
# Builds everything and runs every test: the suite, then the suite again
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs="$(nproc)"
# The presets of CMakePresets.json; CI takes their ci- forms (warnings as errors).
ci=""
if [ "${CI:-}" = true ]; then ci=ci-; fi
test_preset=test
if [ -n "$ci" ]; then test_preset=ci; fi

echo "== build and test =="
cmake --preset "$test_preset" >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test -j"$jobs" --output-on-failure

echo "== names by the rule =="
scripts/check-names.sh build/test

echo "== the web page in headless chromium =="
tests/web/run.sh build/test

echo "== build and test with the sanitizers =="
cmake --preset "${ci}asan" >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan -j"$jobs" --output-on-failure

echo "== hostile input: fuzz targets and the monkey test, short runs =="
# The long campaigns (ten million inputs a target, a million monkey events)
# are scripts/fuzz-long.sh.
cmake --preset "${ci}fuzz" >/dev/null
cmake --build build/fuzz -j"$jobs" --target fuzz_font fuzz_pcx kvx_monkey kvx_editor_files kvx_fonts
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for target in font pcx; do
  mkdir -p "$scratch/$target"
  cp tests/hostile/seeds/"$target"/* "$scratch/$target/"
done
cp build/fuzz/share/naples.kvx "$scratch/font/"
cp build/fuzz/share/kvxfont.pcx "$scratch/pcx/"
# A finding prints the fuzzer's whole report and leaves its input in build/fuzz.
for run in "font 100000" "pcx 20000"; do
  set -- $run
  if ! build/fuzz/tests/hostile/fuzz_"$1" -seed=1 -runs="$2" -artifact_prefix=build/fuzz/ \
      "$scratch/$1" >"$scratch/$1.log" 2>&1; then
    cat "$scratch/$1.log"
    exit 1
  fi
  grep "^Done" "$scratch/$1.log"
done
# The converter's readers, seeded with Debian's fonts where installed, under
# the memory limits that catch a reader holding what a file claims.
cmake --build build/fuzz -j"$jobs" --target conv_fuzz_targets kvxconv
tests/tools/fuzz/make_seeds.sh "$scratch/conv" build/fuzz/tools/kvxconv/kvxconv build/fuzz/share
# One target a line of tests/tools/fuzz/readers.txt: name, format, runs, longest input.
while read -r reader _ runs max_len; do
  dict=()
  [ -f tests/tools/fuzz/"$reader".dict ] && dict=(-dict=tests/tools/fuzz/"$reader".dict)
  if ! build/fuzz/tests/tools/fuzz/fuzz_conv_"$reader" -seed=1 -runs="$runs" -max_len="$max_len" -malloc_limit_mb=128 \
      -rss_limit_mb=1024 -timeout=20 "${dict[@]}" -artifact_prefix=build/fuzz/ "$scratch/conv/$reader" \
      </dev/null >"$scratch/conv-$reader.log" 2>&1; then
    cat "$scratch/conv-$reader.log"
    exit 1
  fi
  echo "fuzz_conv_$reader: $(grep "^Done" "$scratch/conv-$reader.log")"
done < <(grep -v '^#' tests/tools/fuzz/readers.txt)
# The monkey's settings and recovery files stay in the scratch folder. Run
# as root, each monkey gives a tenth of its events to a run as nobody.
export XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state"
build/fuzz/tests/hostile/kvx_monkey --seed 1 --events 100000 --share build/fuzz/share --fault-dir build/fuzz
KVX_MONKEY_LOW_MEMORY=1 build/fuzz/tests/hostile/kvx_monkey --seed 2 --events 30000 \
  --share build/fuzz/share --fault-dir build/fuzz

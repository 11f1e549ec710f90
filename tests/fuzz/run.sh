#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for SECONDS (default 60) from the seed corpus the resource generator writes
# (<build>/fuzz-seeds, from build-test/ or build/) and from tests/fuzz/seeds/. Exits non-zero when a target finds a crash;
# the crashing input is kept in build-fuzz/artifacts/. FUZZ_SEED fixes libFuzzer's random seed, so
# a short run finds the same inputs each time (the suite's run uses it; longer runs by hand explore).
set -euo pipefail
SECS=${1:-60}
SEED_ARGS=()
if [ -n "${FUZZ_SEED:-}" ]; then SEED_ARGS=(-seed="$FUZZ_SEED"); fi
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${FUZZ_OUT:-$ROOT/build-fuzz}
SEEDS=""
for d in "$ROOT/build-test/fuzz-seeds" "$ROOT/build/fuzz-seeds"; do
  if [ -d "$d" ]; then SEEDS=$d; break; fi
done
mkdir -p "$OUT/obj" "$OUT/artifacts"
CXX=${CXX_FUZZ:-clang++}
FLAGS=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT" $(pkg-config --cflags allegro zlib))
LIBS=($(pkg-config --libs allegro allegrogl zlib) -lGL)
SOURCES=(engine/qar.cpp engine/tga.cpp engine/poly.cpp engine/font.cpp engine/anim.cpp engine/list.cpp
         engine/platform.cpp game/store.cpp game/hiscore_file.cpp game/snapshot_file.cpp engine/settings.cpp
         engine/settings_compose.cpp engine/ctl.cpp
         tests/fuzz/fuzz_support.cpp)
OBJS=()
for s in "${SOURCES[@]}"; do
  o="$OUT/obj/$(basename "${s%.cpp}").o"
  if [ ! -f "$o" ] || [ "$ROOT/$s" -nt "$o" ] || [ -n "$(find "$ROOT/engine" "$ROOT/game" "$ROOT/tests/fuzz" -name '*.h' -newer "$o" -print -quit)" ]; then
    "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer-no-link -c "$ROOT/$s" -o "$o"
  fi
  OBJS+=("$o")
done
status=0
# A target's run ends at its first input that takes longer than TIMEOUT seconds (a hang).
for target in qar tga shape font hiscore snapshot settings; do
  TIMEOUT=10
  if [ "$target" = settings ]; then TIMEOUT=3; fi
  exe="$OUT/fuzz_$target"
  "$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$ROOT/tests/fuzz/fuzz_$target.cpp" "${OBJS[@]}" "${LIBS[@]}" -o "$exe"
  corpus="$OUT/corpus/$target"
  mkdir -p "$corpus"
  if [ "$target" = settings ] && [ -z "$(ls -A "$corpus")" ]; then
    # A written file, one with a byte-order mark and CRLF line ends, and the bytes that hang the
    # library's parser inside a comment.
    printf '[Audio]\nMusicVol = 77\n[Video]\nWidth = 800\n[System]\nLogging = 1\n' >"$corpus/written"
    printf '\xef\xbb\xbf[Audio]\r\nMusicVol = 77\r\n' >"$corpus/bom-crlf"
    printf '[Audio]\n# \xfd\x80\x80\x80\x80\x80\n[Video]\nWidth = 800\n' >"$corpus/hang-comment"
  fi
  seed_dir=""
  if [ -n "$SEEDS" ] && [ -d "$SEEDS/$target" ]; then seed_dir="$SEEDS/$target"; fi
  # The player's files have hand-made fixtures in the tree, raw and packed.
  if [ -d "$ROOT/tests/fuzz/seeds/$target" ]; then seed_dir="$seed_dir $ROOT/tests/fuzz/seeds/$target"; fi
  log="$OUT/fuzz_$target.log"
  if ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
     LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0" \
     "$exe" -max_total_time="$SECS" -timeout="$TIMEOUT" -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 "${SEED_ARGS[@]}" \
       -artifact_prefix="$OUT/artifacts/${target}-" "$corpus" $seed_dir >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    echo "fuzz_$target: ${SECS}s, $runs runs, coverage $cov, no crash"
  else
    echo "fuzz_$target: FAILED, see $log"; tail -30 "$log"
    status=1
  fi
done
exit $status

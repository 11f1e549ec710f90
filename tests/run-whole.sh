#!/usr/bin/env bash
# Runs every unit_* and gl_* test program whole (all its tests in one process), once in its own
# order and once shuffled per seed; CTest runs each test in a process of its own and cannot see a
# test that leans on what an earlier one left behind.
#   tests/run-whole.sh [BUILD_DIR [SEEDS [PROGRAM...]]]   e.g. tests/run-whole.sh build-rel "1 2 3" test_unit_story
# BUILD_DIR defaults to build-test (the sanitizer build of test.sh), SEEDS to "1 2 3"; JOBS sets
# how many runs go side by side (default: the number of cores). Logs: BUILD_DIR/whole-runs/.
set -uo pipefail
if [ "${1:-}" = --one ]; then  # one run: --one BUILD_DIR OUT_DIR PROGRAM SEED|whole
  flags=""
  [ "$5" = whole ] || flags="--gtest_shuffle --gtest_random_seed=$5"
  (cd "$2" && LD_PRELOAD="$PRELOAD" "./tests/$4" $flags >"$3/$4.$5.log" 2>&1)
  echo "$4 $5 $?" >>"$3/results.txt"
  exit 0
fi
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-test}" && pwd) || exit 2
seeds=${2:-1 2 3}
shift $(($# < 2 ? $# : 2))
progs=("$@")
if [ ${#progs[@]} -eq 0 ]; then
  mapfile -t progs < <(cd "$build/tests" && ls | grep -E '^test_(unit|gl)_[a-z0-9]+$')
fi
out=$build/whole-runs
rm -rf "$out"
mkdir -p "$out"
# The same options as test.sh (harmless for a build without the sanitizers).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
PRELOAD=$(ls /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libasound.so.2 2>/dev/null | paste -sd: || true)
export PRELOAD

runs() { for p in "${progs[@]}"; do for s in whole $seeds; do echo "$build $out $p $s"; done; done; }
# The window programs start X servers of their own; the display only serves the others.
xvfb=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then xvfb=(xvfb-run -a -s "-screen 0 1024x768x24"); fi
runs | "${xvfb[@]}" xargs -P "${JOBS:-$(nproc)}" -n 4 "$self" --one

failed=0
for p in "${progs[@]}"; do
  line="$p:"
  for s in whole $seeds; do
    rc=$(awk -v p="$p" -v s="$s" '$1 == p && $2 == s {print $3}' "$out/results.txt")
    if [ "$rc" = 0 ]; then line+=" $s ok"; else line+=" $s FAILED($rc)"; failed=1; fi
  done
  echo "$line"
done
[ $failed = 0 ] || echo "logs: $out/<program>.<seed>.log"
exit $failed

#!/usr/bin/env bash
# Installs what is missing, builds the test configuration with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite through CTest under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVAR_SANITIZE=ON >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The window tests start a private X server each (tests/support/main_gl.cpp) and the end-to-end
# tests theirs; the shared display of xvfb-run only serves what runs the library without a server
# of its own.
# Mesa and the game library's sound module (with ALSA) are unloaded at exit, before the leak
# check: keep them loaded so their own leaks keep their library name (and match the suppressions)
# instead of showing as an unknown module.
PRELOAD=$(ls /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libasound.so.2 2>/dev/null | paste -sd: || true)
cd build-test
# Both steps run whatever the other found; the script ends with the first failure's status.
ctest_status=0
if [ -n "$PRELOAD" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
  xvfb-run -a -s "-screen 0 1024x768x24" env LD_PRELOAD="$PRELOAD" ctest --output-on-failure -j"$(nproc)" "$@" ||
    ctest_status=$?
else
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j"$(nproc)" "$@" || ctest_status=$?
fi
# A few seconds of every fuzz target (clang; tests/fuzz/run.sh SECONDS runs them longer).
# Skipped when ctest was given a selection.
cd ..
fuzz_status=0
if [ $# -eq 0 ]; then
  FUZZ_SEED=1 tests/fuzz/run.sh 3 || fuzz_status=$?
fi
echo
if [ "$ctest_status" -eq 0 ]; then
  echo "test.sh: CTest: no test failed"
else
  echo "test.sh: CTest: FAILED (exit $ctest_status), see the failures above"
fi
if [ $# -ne 0 ]; then
  echo "test.sh: fuzz step: skipped (CTest was given a selection)"
elif [ "$fuzz_status" -eq 0 ]; then
  echo "test.sh: fuzz step: no target found a crash"
else
  echo "test.sh: fuzz step: FAILED (exit $fuzz_status), see above"
fi
if [ "$ctest_status" -ne 0 ]; then exit "$ctest_status"; fi
exit "$fuzz_status"

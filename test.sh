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
# Mesa unloads its driver at exit, before the leak check: keep it loaded so its own leaks keep
# their library name (and match the suppressions) instead of showing as an unknown module.
DRI=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
cd build-test
if [ -n "$DRI" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
  xvfb-run -a -s "-screen 0 1024x768x24" env LD_PRELOAD="$DRI" ctest --output-on-failure -j"$(nproc)" "$@"
else
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j"$(nproc)" "$@"
fi

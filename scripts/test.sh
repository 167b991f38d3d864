#!/usr/bin/env bash
# The whole test suite: checks the include order of the source folders,
# installs what is missing, checks the layout of the changed files, then
# builds and tests plain and under AddressSanitizer + UndefinedBehaviorSanitizer,
# the suites that start threads once more under ThreadSanitizer, the unit
# tests built for 32-bit Intel, and a short run of every fuzzer. Ends with one
# line per stage: passed, or skipped and why (a stage this machine's kernel
# cannot do skips).
# Usage: bash scripts/test.sh   (as root on Debian 12; build folders go to ./out)
#        bash scripts/test.sh --quick   the edit-build-test loop: the include
#          order, the changed files' layout, the plain build and its tests
#          without the real browser; no install step, no sanitizers, no
#          32-bit build, no fuzzers
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

mkdir -p out
export ZVK_STAGE_LOG=$PWD/out/stages.txt
: >"$ZVK_STAGE_LOG"
current_stage=
print_summary() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -n "$current_stage" ]; then
    echo "$current_stage: FAILED (exit status $status)" >>"$ZVK_STAGE_LOG"
  fi
  echo "=== summary"
  sed 's/^/    /' "$ZVK_STAGE_LOG"
}
trap print_summary EXIT

# First, in seconds: no include points up the order of the source folders.
current_stage=layers
bash scripts/check-layers.sh
stage_result layers passed
current_stage=

[ "$quick" = 1 ] || bash scripts/install-deps.sh

# The changed files' layout (.clang-format), also in seconds.
current_stage=format
format_status=0
bash scripts/check-format.sh 2>out/format.txt || format_status=$?
case "$format_status" in
  0) stage_result format passed ;;
  77) stage_result format "skipped: $(cat out/format.txt)" ;;
  *) cat out/format.txt >&2; exit "$format_status" ;;
esac
current_stage=

# build_and_test NAME TARGETS [cmake options...]: builds with warnings as
# errors, so that a new warning fails the stage. The test builds have no
# package keys of their own (the signed-mode tests make theirs), so they say
# that they install packages unverified. TARGETS "all" builds and
# runs everything; "unit" builds everything and runs all but the real-browser
# tests (label e2e); otherwise a comma-separated list of test binaries, built
# alone and run by their labels, without the tests matching $left_out.
# Runs the tests under "${sanitizer_prefix[@]}" when set.
build_and_test() {
  local name=$1 targets=$2; shift 2
  local build_args=() test_args=()
  if [ "$targets" = unit ]; then
    test_args=(-LE '^e2e$')
  elif [ "$targets" != all ]; then
    build_args=(--target ${targets//,/ })
    test_args=(-L "^(${targets//,/|})\$" -E "$left_out")
  fi
  current_stage=$name
  echo "=== $name build"
  cmake -S . -B "out/$name" -G Ninja "${compiler_launcher[@]}" -DZVK_WARNINGS_AS_ERRORS=ON \
    -DZVK_ALLOW_UNSIGNED=ON "$@" \
    >/dev/null
  cmake --build "out/$name" -j "$jobs" "${build_args[@]}"
  echo "=== $name tests"
  local log="out/$name/ctest.log"
  "${sanitizer_prefix[@]}" ctest --test-dir "out/$name" \
    --output-on-failure -j "$jobs" --timeout 300 "${test_args[@]}" | tee "$log"
  stage_result "$name" "passed ($(tested_summary "$log")${stage_note:+; $stage_note})"
  current_stage=
}

# sanitized_stage NAME KIND TARGETS [cmake options...]: build_and_test when
# this machine can run programs built with -fsanitize=KIND, else a skip line.
sanitized_stage() {
  local name=$1 kind=$2; shift 2
  stage_note=
  if ! probe_sanitizer g++ "$kind"; then
    stage_result "$name" "skipped: $sanitizer_refusal"
    return 0
  fi
  if [ ${#sanitizer_prefix[@]} -ne 0 ]; then
    stage_note="run with address-space randomisation off, which this kernel's setting needs"
  fi
  if [ "$leak_checks" = no ]; then
    stage_note="${stage_note:+$stage_note; }leak checks off: the leak checker cannot run here"
    local ASAN_OPTIONS=${ASAN_OPTIONS//detect_leaks=1/detect_leaks=0}
    export ASAN_OPTIONS
  fi
  build_and_test "$name" "$@"
  sanitizer_prefix=()
}

# Line tables (-g1) are all that stack traces and sanitizer reports need,
# and they make every compile and link of the suite markedly cheaper.
optimised="-O2 -g1 -DNDEBUG"
sanitizer_prefix=() stage_note=
if [ "$quick" = 1 ]; then
  build_and_test plain unit -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimised"
  exit 0
fi
build_and_test plain all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimised"
sanitized_stage asan address all -DCMAKE_BUILD_TYPE=Debug -DZVK_SANITIZE=ON -DZVK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
# Under ThreadSanitizer: every suite that starts threads (the runtime, the
# cross-thread calls, the streams and download helper, the updater, the
# browser bridge, the fixture plug-in and the installer plug-in, unsigned and
# signed). The crash note allocates inside its signal handler by design (its
# steps are in a fixed order), which ThreadSanitizer reports, so its tests
# stay out here.
left_out="^CrashNoteTest"
threaded=talk_base_tests,scripting_core_tests,plugin_core_tests,common_tests
threaded+=,npapi_core_tests,plugin_auto_tests,zvkinstallplugin_tests,signed_update_tests
sanitized_stage tsan thread "$threaded" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVK_TSAN=ON \
  -DZVK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimised"

# The original target's word size: the unit tests built with -m32.
current_stage=m32
bash scripts/test32.sh
# Every parser of outside input, a short smoke run each (scripts/fuzz.sh
# --time SECONDS runs them longer).
current_stage=fuzz
bash scripts/fuzz.sh
current_stage=

#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests plain
# and under AddressSanitizer + UndefinedBehaviorSanitizer, the suites that
# start threads once more under ThreadSanitizer, the unit tests built for
# 32-bit Intel, and a short run of every fuzzer.
# Usage: bash scripts/test.sh   (as root on Debian 12; build folders go to ./out)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# build_and_test NAME TARGETS [cmake options...]: TARGETS "all" builds and
# runs everything; otherwise a comma-separated list of test binaries, built
# alone and run by their labels, without the tests matching $left_out.
build_and_test() {
  local name=$1 targets=$2; shift 2
  local build_args=() test_args=()
  if [ "$targets" != all ]; then
    build_args=(--target ${targets//,/ })
    test_args=(-L "^(${targets//,/|})\$" -E "$left_out")
  fi
  echo "=== $name build"
  cmake -S . -B "out/$name" -G Ninja "$@" >/dev/null
  cmake --build "out/$name" -j "$jobs" "${build_args[@]}"
  echo "=== $name tests"
  ctest --test-dir "out/$name" --output-on-failure -j "$jobs" --timeout 300 "${test_args[@]}"
}

# Line tables (-g1) are all that stack traces and sanitizer reports need,
# and they make every compile and link of the suite markedly cheaper.
optimised="-O2 -g1 -DNDEBUG"
build_and_test plain all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimised"
build_and_test asan all -DCMAKE_BUILD_TYPE=Debug -DZVK_SANITIZE=ON -DZVK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
# Under ThreadSanitizer: every suite that starts threads (the runtime, the
# cross-thread calls, the streams and download helper, the updater, the
# browser bridge, the fixture plug-in and the installer plug-in). The
# crash note allocates inside its signal handler by design (its steps are in
# a fixed order), which ThreadSanitizer reports, so its tests stay out here.
left_out="^CrashNoteTest"
threaded=talk_base_tests,scripting_core_tests,plugin_core_tests,common_tests
threaded+=,npapi_core_tests,plugin_auto_tests,zvkinstallplugin_tests
build_and_test tsan "$threaded" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVK_TSAN=ON \
  -DZVK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimised"

# The original target's word size: the unit tests built with -m32.
bash scripts/test32.sh
# Every parser of outside input, a short smoke run each (scripts/fuzz.sh
# --time SECONDS runs them longer).
bash scripts/fuzz.sh

#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests twice,
# plain and under AddressSanitizer + UndefinedBehaviorSanitizer.
# Usage: bash scripts/test.sh   (as root on Debian 12; build folders go to ./out)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

build_and_test() {
  local name=$1; shift
  echo "=== $name build"
  cmake -S . -B "out/$name" -G Ninja "$@" >/dev/null
  cmake --build "out/$name" -j "$jobs"
  echo "=== $name tests"
  ctest --test-dir "out/$name" --output-on-failure -j "$jobs" --timeout 300
}

build_and_test plain -DCMAKE_BUILD_TYPE=RelWithDebInfo
build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DZVK_SANITIZE=ON -DZVK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"

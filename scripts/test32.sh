#!/usr/bin/env bash
# The unit tests built for 32-bit Intel (g++ -m32 against Debian's i386
# libraries), where long is 32 bits and pointers and identifiers take 4 bytes,
# and run on this 64-bit host through the kernel's IA-32 emulation.
# Only the plug-in, its programs and the unit tests: no real browser, no
# benchmarks. The build folder is out/m32.
# Usage: bash scripts/test32.sh   (as root on Debian 12)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

bash scripts/install-deps32.sh

jobs=${JOBS:-$(nproc)}
build=out/m32
mkdir -p "$build"

# Can this kernel run i386 programs at all? (Some hosts build without the
# IA-32 emulation, or switch it off; execve then refuses them, and a shell
# may go on to read the program as a script.) Only the probe's own answer
# counts. Nothing in the build runs what it builds, so a refused program
# stops only the test run.
probe_source="$build/probe32.c"
probe="$build/probe32"
printf '#include <stdio.h>\nint main(void) { printf("%%zu-bit\\n", 8 * sizeof(void *)); return 0; }\n' \
  >"$probe_source"
gcc -m32 -o "$probe" "$probe_source"
runs_i386=no
if [ "$("$probe" 2>/dev/null)" = 32-bit ]; then
  runs_i386=yes
fi

echo "=== m32 build"
# Line tables (-g1) are enough for stack traces and cost little to produce.
# Warnings are errors here, as in every build of the test command.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/m32.cmake -DZVK_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DZVK_BUILD_BROWSER=OFF -DZVK_BUILD_BENCH=OFF -DZVK_ALLOW_UNSIGNED=ON "${compiler_launcher[@]}" \
  >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$runs_i386" = no ]; then
  stage_result m32 "skipped: this kernel refuses 32-bit (i386) programs (no IA-32" \
    "emulation); the unit tests were built and linked only"
  exit 0
fi
echo "=== m32 tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 | tee "$build/ctest.log"
stage_result m32 "passed ($(tested_summary "$build/ctest.log"))"

#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one of them, printing its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Built without the shared precompiled headers, so that a source file that
# forgets one of its includes fails here rather than on another machine.
cmake -S . -B out/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVK_BUILD_TESTS=OFF -DZVK_PCH=OFF \
  -DZVK_ALLOW_UNSIGNED=ON >/dev/null
cmake --build out/release -j "$(nproc)"
for b in out/release/bench/*_bench; do
  echo "=== $(basename "$b")"
  "$b" "$@"
done

#!/usr/bin/env bash
# Builds the libFuzzer programs (fuzz/) with clang and runs each over a copy
# of its seed corpus. Exits non-zero when any of them finds a fault; the input
# that caused it is kept in out/fuzz/findings/.
# Usage: bash scripts/fuzz.sh [RUNS]          each fuzzer RUNS inputs (default 20000), but
#                                             at most 20 seconds each: a short smoke
#        bash scripts/fuzz.sh --time SECONDS  each fuzzer for SECONDS (the longer run)
# The working corpora in out/fuzz/corpus/ grow from run to run; the seeds in
# fuzz/corpus/ are never written.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# The slow programs (packages on disk, values through the fake browser) stop
# at the time cap of a smoke run before reaching the runs.
limit=(-runs=20000 -max_total_time=20)
case "${1:-}" in
  "") ;;
  --time) limit=(-max_total_time="${2:?--time needs a number of seconds}") ;;
  *[!0-9]*) echo "usage: $0 [RUNS|--time SECONDS]" >&2; exit 2 ;;
  *) limit=(-runs="$1" -max_total_time=20) ;;
esac

# The fuzzers carry AddressSanitizer, whose memory layout or leak checker a
# kernel's settings can refuse.
if ! probe_sanitizer clang++ fuzzer,address,undefined; then
  stage_result fuzz "skipped: $sanitizer_refusal"
  exit 0
fi
leaks=()
if [ "$leak_checks" = no ]; then
  leaks=(-detect_leaks=0)
  export ASAN_OPTIONS=detect_leaks=0
fi

build=out/fuzz
echo "=== fuzz build"
# Warnings are errors here, as in every build of the test command.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DZVK_FUZZ=ON -DZVK_BUILD_BENCH=OFF \
  -DZVK_WARNINGS_AS_ERRORS=ON -DZVK_ALLOW_UNSIGNED=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" "${compiler_launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/findings" "$build/logs"
failed=()
echo "=== fuzz runs (${limit[*]})"
programs=("$build"/fuzz/*_fuzzer)
for program in "${programs[@]}"; do
  name=$(basename "$program" _fuzzer)
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  log="$build/logs/$name.log"
  status=0
  "${sanitizer_prefix[@]}" "$program" -print_final_stats=1 -timeout=30 "${limit[@]}" "${leaks[@]}" \
    -artifact_prefix="$build/findings/$name-" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    printf '%-12s FAILED after %s executions (see %s)\n' "$name" "${runs:-?}" "$log"
    grep -m3 -E 'ERROR|runtime error|SUMMARY' "$log" | sed 's/^/    /' || true
  else
    printf '%-12s %s executions\n' "$name" "${runs:-?}"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
notes=
[ ${#sanitizer_prefix[@]} -eq 0 ] || notes="; run with address-space randomisation off, which this kernel needs"
[ "$leak_checks" = yes ] || notes+="; leak checks off: the leak checker cannot run here"
stage_result fuzz "passed (found nothing in ${#programs[@]} fuzzers${notes})"

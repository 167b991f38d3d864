# Helpers shared by the scripts in this folder; sourced, never run.

# CMake options that put ccache in front of the compilers, when it is there.
compiler_launcher=()
if command -v ccache >/dev/null; then
  compiler_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# stage_result STAGE TEXT...: the one line each stage of the test command
# ends with ("passed", "skipped: why"). scripts/test.sh repeats them all at
# the end, collected through the file named by $ZVK_STAGE_LOG.
stage_result() {
  local line="$1: ${*:2}"
  echo "=== $line"
  if [ -n "${ZVK_STAGE_LOG:-}" ]; then
    echo "$line" >>"$ZVK_STAGE_LOG"
  fi
}

# tested_summary LOG: "N tests" and the tests ctest reports as skipped.
tested_summary() {
  local total skipped
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -1)
  skipped=$(sed -n 's/^ *[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$1" | paste -sd, - | sed 's/,/, /g')
  printf '%s tests' "${total:-?}"
  if [ -n "$skipped" ]; then
    printf '; skipped, each saying why in out/*/Testing/Temporary/LastTest.log: %s' "$skipped"
  fi
}

# probe_sanitizer COMPILER KIND: can this machine run programs built with
# -fsanitize=KIND (address, thread, or fuzzer,address)? Kernel switches
# decide it: more address-space randomisation than the runtime's memory
# layout allows, or ptrace refused to the leak checker. Sets
#   sanitizer_prefix  the command to run them under: empty, or
#                     "setarch ARCH -R" (randomisation off) when only that works
#   leak_checks       yes, or no when the leak checker cannot run here
#   sanitizer_refusal why they cannot run at all (then returns 1)
probe_sanitizer() {
  local compiler=$1 kind=$2 dir
  dir=$(mktemp -d)
  sanitizer_prefix=() leak_checks=yes sanitizer_refusal=
  # A thread and a leak check are what the suites' runs need.
  cat >"$dir/probe.cc" <<'EOF'
#include <thread>
#ifdef FUZZ_PROBE
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }
#else
int main() { int x = 0; std::thread t([&] { x = 1; }); t.join(); return x == 1 ? 0 : 1; }
#endif
EOF
  local defines=()
  [[ $kind == fuzzer* ]] && defines=(-DFUZZ_PROBE)
  if ! "$compiler" -fsanitize="$kind" "${defines[@]}" -pthread -o "$dir/probe" "$dir/probe.cc" \
       2>"$dir/output"; then
    sanitizer_refusal="$compiler cannot build a -fsanitize=$kind program: $(head -c 300 "$dir/output")"
    rm -rf "$dir"
    return 1
  fi
  local arguments=() randomisation_off=(setarch "$(uname -m)" -R) first_failure=
  [[ $kind == fuzzer* ]] && arguments=(-runs=10)
  local leaks prefix run
  for leaks in 1 0; do
    for prefix in none randomisation_off; do
      run=("$dir/probe" "${arguments[@]}")
      [ "$prefix" = none ] || run=("${randomisation_off[@]}" "${run[@]}")
      if ASAN_OPTIONS=detect_leaks=$leaks "${run[@]}" >"$dir/output" 2>&1; then
        [ "$prefix" = none ] || sanitizer_prefix=("${randomisation_off[@]}")
        [ "$leaks" = 1 ] || leak_checks=no
        rm -rf "$dir"
        return 0
      fi
      [ -n "$first_failure" ] ||
        first_failure=$(grep -m1 -E 'ERROR|FATAL|rror' "$dir/output" | head -c 300)
    done
  done
  sanitizer_refusal="a -fsanitize=$kind program fails here: ${first_failure:-no output}"
  rm -rf "$dir"
  return 1
}

#!/usr/bin/env bash
# Runs zvk-browser on a private virtual X display and exits with its code.
# usage: run_page.sh [--expect-exit N] BROWSER [browser arguments...]
# With --expect-exit, succeeds exactly when the browser exits with N (tests
# of the tool's own failure paths).
# Xvfb chooses a free display itself (-displayfd) and says which once it is
# ready, so parallel runs neither collide nor wait a fixed time. A machine
# without Xvfb, or where it cannot start, cannot run the page: exit 77, which
# the tests take as skipped.
set -uo pipefail
expected=
if [ "${1:-}" = "--expect-exit" ]; then
  expected=$2
  shift 2
fi
browser=$1
shift

if ! command -v Xvfb >/dev/null; then
  echo "run_page: Xvfb is not installed, so no page can run here: skipped"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=
read -r -t 60 display <"$work/display"
if [ -z "$display" ]; then
  echo "run_page: Xvfb did not start, so no page can run here: skipped"
  cat "$work/xvfb.log"
  exit 77
fi

mkdir -m 700 "$work/runtime"
DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" "$browser" "$@"
status=$?
if [ -n "$expected" ]; then
  if [ "$status" != "$expected" ]; then
    echo "run_page: expected exit $expected, got $status" >&2
    exit 1
  fi
  exit 0
fi
exit "$status"

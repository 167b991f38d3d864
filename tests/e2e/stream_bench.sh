#!/usr/bin/env bash
# The download bench in the real browser, not part of the test run (a
# 256 MiB transfer takes several seconds): the download helper against a
# byte-counting sink on the same URL, time and peak memory above idle.
# usage: stream_bench.sh BUILD_FOLDER [SIZE_IN_BYTES]
set -euo pipefail
build=$(cd "${1:?usage: stream_bench.sh BUILD_FOLDER [SIZE]}" && pwd)
size=${2:-268435456}
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" ASAN_OPTIONS=detect_leaks=0 bash "$here/run_page.sh" \
  "$build/tools/browser/zvk-browser" --serve "$here/pages" --plugins "$build/tests/e2e/plugins" \
  --timeout 600 --timestamps "http://www.fennolark.com/bench/stream_download.html?size=$size"

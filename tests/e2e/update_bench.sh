#!/usr/bin/env bash
# The update bench in the real browser, not part of the test run: the time
# from updatePlugin to its outcome for a package of SIZE bytes (default
# 64 MiB), once with the plug-in library without package keys (<build>/plugin)
# and once with the one built with the test key (<build>/plugin-signed), which
# also fetches and checks the package's signature. Prints both times and
# their ratio.
# usage: update_bench.sh BUILD_FOLDER [SIZE_IN_BYTES] [ROUNDS]
# ZVK_BENCH_KEEP=1 keeps the served folder and both home folders (with the
# product logs) and leaves them in a folder under $TMPDIR.
set -euo pipefail
build=$(cd "${1:?usage: update_bench.sh BUILD_FOLDER [SIZE] [ROUNDS]}" && pwd)
size=${2:-67108864}
rounds=${3:-7}
here=$(cd "$(dirname "$0")" && pwd)
for needed in "$build/plugin/libzvkinstallplugin.so" "$build/plugin-signed/libzvkinstallplugin.so" \
              "$build/test-package-key/test.key"; do
  if [ ! -e "$needed" ]; then
    echo "update_bench: $needed is missing (build zvkinstallplugin and zvkinstallplugin_signed)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
[ -n "${ZVK_BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
serve=$work/serve
mkdir -p "$serve/bench" "$serve/resources" "$serve/packages" "$work/bundle/zvkplugin_9.8.7.6.plugin"
cp "$here/installer_pages/bench/update_bench.html" "$serve/bench/"
cp "$here/pages/resources/check.js" "$serve/resources/"
# Random bytes do not compress: the package is as large as its content.
head -c "$size" /dev/urandom > "$work/bundle/zvkplugin_9.8.7.6.plugin/content.bin"
tar -cf - -C "$work/bundle" zvkplugin_9.8.7.6.plugin | gzip -1 > "$serve/packages/zvkplugin_9.8.7.6.tgz"
minisign -S -s "$build/test-package-key/test.key" -m "$serve/packages/zvkplugin_9.8.7.6.tgz" \
  </dev/null >/dev/null
echo "package $(stat -c %s "$serve/packages/zvkplugin_9.8.7.6.tgz") bytes, $rounds rounds per library"

# One browser run per library, each with a home folder of its own; prints the
# run's "median fastest" in milliseconds.
run() {
  local plugins=$1 home=$work/home-${1##*/} output
  mkdir -p "$home"
  output=$(HOME=$home ASAN_OPTIONS=detect_leaks=0 bash "$here/run_page.sh" \
    "$build/tools/browser/zvk-browser" --serve "$serve" --plugins "$plugins" --timeout 900 \
    "http://www.fennolark.com/bench/update_bench.html?package=zvkplugin_9.8.7.6.tgz&rounds=$rounds" \
    2>&1) || { echo "$output" >&2; return 1; }
  echo "$output" | grep -F "bench " >&2
  after_download "$home" >&2
  echo "$output" | sed -n 's/.*bench update: median \([0-9]*\) ms, fastest \([0-9]*\) ms.*/\1 \2/p'
}

# From the product log: the median time from the end of the package download
# to the start of the installer (storing the package, and with keys also
# fetching and checking its signature), the step a check at the end would
# lengthen. Log times read "[Sun Dec 13 00:17:47 2026:433]".
after_download() {
  cat "$1/.local/share/Fenno Lark/zvkinstallplugin/logs"/*.log.dec |
    awk '/Started updatePluginCallback|Create process started/ {
           split($4, hms, ":"); split($5, ms, "[:\\]]");
           t = ((hms[1] * 60 + hms[2]) * 60 + hms[3]) * 1000 + ms[2];
           if ($0 ~ /Started/) start = t; else print t - start }' |
    sort -n | awk '{ a[NR] = $1 } END {
      printf "bench end of download to installer start: median %d ms, fastest %d ms\n", a[int((NR + 1) / 2)], a[1] }'
}
echo "without keys (plugin):" >&2
read -r plain_median plain_fastest < <(run "$build/plugin")
echo "with the test key (plugin-signed):" >&2
read -r signed_median signed_fastest < <(run "$build/plugin-signed")
awk -v pm="$plain_median" -v sm="$signed_median" -v pf="$plain_fastest" -v sf="$signed_fastest" \
  'BEGIN {
     printf "bench update median: unsigned %d ms, signed %d ms, ratio %.3f\n", pm, sm, sm / pm
     printf "bench update fastest: unsigned %d ms, signed %d ms, ratio %.3f\n", pf, sf, sf / pf
   }'

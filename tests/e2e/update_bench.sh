#!/usr/bin/env bash
# The update bench in the real browser, not part of the test run: the time
# from updatePlugin to its outcome for a package of SIZE bytes (default
# 64 MiB), once with the plug-in library without package keys (<build>/plugin)
# and once with the one built with the test key (<build>/plugin-signed), which
# also fetches and checks the package's signature. Prints both times and
# their ratio. PASSES browser runs per library (default 1), taken in turns
# and each of ROUNDS rounds, are pooled: on a shared machine the load drifts,
# and turns spread the drift over both libraries.
# Beside the time, each library's browser peak resident memory and the
# longest stretch a 10 ms page timer was held up during a round (median of
# the rounds), against the bare stream: the fixture plug-in only counting the
# same bytes (<build>/tests/e2e/plugins), the least an update can cost.
# PACE ("BYTES/MS", e.g. 1048576/10 for 100 MiB/s) makes the server send the
# package that many bytes at a time, that many milliseconds apart, as a
# network would; without it the package comes as fast as the machine copies.
# usage: update_bench.sh BUILD_FOLDER [SIZE_IN_BYTES] [ROUNDS] [PASSES] [PACE]
# ZVK_BENCH_KEEP=1 keeps the served folder and both home folders (with the
# product logs) and leaves them in a folder under $TMPDIR.
set -euo pipefail
build=$(cd "${1:?usage: update_bench.sh BUILD_FOLDER [SIZE] [ROUNDS] [PASSES] [PACE]}" && pwd)
size=${2:-67108864}
rounds=${3:-7}
passes=${4:-1}
pace=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
for needed in "$build/plugin/libzvkinstallplugin.so" "$build/plugin-signed/libzvkinstallplugin.so" \
              "$build/test-package-key/test.key" "$build/tests/e2e/plugins/libzvkfixture.so"; do
  if [ ! -e "$needed" ]; then
    echo "update_bench: $needed is missing (build zvkinstallplugin, zvkinstallplugin_signed" \
      "and zvkfixture)" >&2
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
echo "package $(stat -c %s "$serve/packages/zvkplugin_9.8.7.6.tgz") bytes," \
  "$passes x $rounds rounds per library${pace:+, sent $pace (bytes/ms)}"
paced=()
[ -z "$pace" ] || paced=(--fault "/packages/zvkplugin_9.8.7.6.tgz=trickle:$pace")

# One browser run of a library (its folder, or "bare" for the bare stream),
# with the library's home folder; adds the milliseconds and the longest stall
# of each round to the library's lists, and the browser's peak to its peaks.
run() {
  local label=${1##*/} plugins=$1 extra= output
  local home=$work/home-$label
  if [ "$label" = bare ]; then
    plugins=$build/tests/e2e/plugins
    extra="&bare=1"
  fi
  mkdir -p "$home"
  echo "$label:" >&2
  output=$(HOME=$home ASAN_OPTIONS=detect_leaks=0 bash "$here/run_page.sh" \
    /usr/bin/time -f "bench peak resident %M KiB" \
    "$build/tools/browser/zvk-browser" --serve "$serve" "${paced[@]}" --plugins "$plugins" --timeout 900 \
    "http://www.fennolark.com/bench/update_bench.html?package=zvkplugin_9.8.7.6.tgz&rounds=$rounds$extra" \
    2>&1) || { echo "$output" >&2; return 1; }
  echo "$output" | grep -F "bench " >&2
  echo "$output" | sed -n 's/.*bench round [0-9]*: \([0-9]*\) ms.*/\1/p' >> "$work/times-$label"
  echo "$output" | sed -n 's/.*bench round [0-9]*: .*longest stall \([0-9]*\) ms.*/\1/p' \
    >> "$work/stalls-$label"
  echo "$output" | sed -n 's/.*bench peak resident \([0-9]*\) KiB.*/\1/p' >> "$work/peaks-$label"
}

# "median fastest" of a list of numbers, one a line.
summary() {
  sort -n "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)], t[1] }'
}

# From the product log, the median of each step of a round: from the request
# to the first delivery of the package (the browser fetching it), through the
# deliveries to the end of the download, and from there to the start of the
# installer (storing the package, and with keys also waiting for its
# signature and checking it). Log times read "[Sun Dec 13 00:17:47 2026:433]";
# the first delivery is the first progress report, which always passes.
after_download() {
  cat "$1/.local/share/Fenno Lark/zvkinstallplugin/logs"/*.log.dec |
    awk 'function ms() { split($4, hms, ":"); split($5, part, "[:\\]]");
                         return ((hms[1] * 60 + hms[2]) * 60 + hms[3]) * 1000 + part[2] }
         /Request for URL/ { request = ms(); first = -1 }
         /Notified We have Completed/ { if (first < 0) first = ms() }
         /Started updatePluginCallback/ { ended = ms() }
         /Create process started/ { print first - request, ended - first, ms() - ended }' |
    awk '{ for (i = 1; i <= 3; ++i) step[i, NR] = $i }
         function median(i,   n, k, j, t, list) {
           for (k = 1; k <= NR; ++k) list[k] = step[i, k]
           for (k = 2; k <= NR; ++k)
             for (j = k; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
           return list[int((NR + 1) / 2)]
         }
         END { printf "bench steps (median ms): to the first delivery %d, deliveries %d, end of download to installer start %d\n",
                      median(1), median(2), median(3) }'
}
# plugin: without keys; plugin-signed: with the test key. Each pass swaps
# which goes first.
for ((pass = 0; pass < passes; ++pass)); do
  if ((pass % 2 == 0)); then
    run bare; run "$build/plugin"; run "$build/plugin-signed"
  else
    run "$build/plugin-signed"; run "$build/plugin"; run bare
  fi
done
for library in plugin plugin-signed; do
  echo "$library, all passes:" >&2
  after_download "$work/home-$library" >&2
done
read -r plain_median plain_fastest < <(summary "$work/times-plugin")
read -r signed_median signed_fastest < <(summary "$work/times-plugin-signed")
awk -v pm="$plain_median" -v sm="$signed_median" -v pf="$plain_fastest" -v sf="$signed_fastest" \
  'BEGIN {
     printf "bench update median: unsigned %d ms, signed %d ms, ratio %.3f\n", pm, sm, sm / pm
     printf "bench update fastest: unsigned %d ms, signed %d ms, ratio %.3f\n", pf, sf, sf / pf
   }'
# The peak is the highest of the library's browser runs.
for label in bare plugin plugin-signed; do
  read -r stall _ < <(summary "$work/stalls-$label")
  read -r time _ < <(summary "$work/times-$label")
  peak=$(sort -n "$work/peaks-$label" | tail -1)
  echo "bench $label: median longest stall $stall ms, browser peak $((peak / 1024)) MiB," \
    "median time $time ms"
done

#!/usr/bin/env bash
# Runs the demo vendor page in a browser runner with a sandbox home folder and
# checks what the update left behind.
# usage: run_demo.sh BROWSER PLUGIN_FOLDER MAIN_PLUGIN [--show] [--keep] [--plot FILE.svg]
#   BROWSER        zvk-browser, or zvk-qute for qutebrowser (same command line)
#   PLUGIN_FOLDER  holds libzvkinstallplugin.so and zvk-installer (zvk-browser's
#                  only plug-in folder; zvk-qute copies them into the sandbox's
#                  ~/.mozilla/plugins)
#   MAIN_PLUGIN    a shared library packed as the main plug-in "zvkplugin_2.91.0.7.so"
#   --show         use the display in $DISPLAY instead of a private virtual one,
#                  and leave the finished page on screen for five seconds
#   --keep         keep the sandbox (home folder, served folder, output) and print its path
#   --plot FILE    write the progress reports the page received against time as SVG
# Exit status 0 only when the page passed every step, the main plug-in sits in
# the sandbox's plug-ins folder and the product log tells of the install; 77
# when this machine cannot run the browser (no Xvfb).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() { sed -n '/^# usage:/,/^#   --plot/s/^# \{0,1\}//p' "$0" >&2; exit 3; }
[ $# -ge 3 ] || usage
browser=$1 plugins=$2 main_plugin=$3
shift 3
show=0 keep=0 plot=
while [ $# -gt 0 ]; do
  case "$1" in
    --show) show=1 ;;
    --keep) keep=1 ;;
    --plot) [ $# -ge 2 ] || usage; plot=$2; shift ;;
    *) usage ;;
  esac
  shift
done

missing() { echo "run_demo: $1 not found: $2" >&2; exit 3; }
[ -x "$browser" ] || missing "browser" "$browser"
[ -f "$plugins/libzvkinstallplugin.so" ] || missing "plug-in library" "$plugins/libzvkinstallplugin.so"
[ -f "$main_plugin" ] || missing "main plug-in" "$main_plugin"

version=2.91.0.7
main_name=zvkplugin_$version.so
package=zvkplugin_$version.tgz

work=$(mktemp -d "${TMPDIR:-/tmp}/zvk-demo.XXXXXX")
if [ "$keep" = 1 ]; then
  trap 'echo "sandbox kept: $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
home=$work/home serve=$work/serve
mkdir -p "$home" "$serve/packages" "$work/package"
cp "$here"/*.html "$serve/"
cp "$main_plugin" "$work/package/$main_name"
tar -czf "$serve/packages/$package" -C "$work/package" "$main_name"

# The package comes in some forty pieces a tenth of a second apart, so the
# download lasts a few seconds and the page's progress reports can be seen
# arriving at most twice a second.
size=$(stat -c %s "$serve/packages/$package")
piece=$(( (size + 39) / 40 ))

echo "== demo: sandbox home $home"
echo "== demo: package $package ($size bytes) holding $main_name"

run=("$browser" --serve "$serve" --plugins "$plugins" --timeout 120
     --fault "/packages/$package=trickle:$piece/100"
     "http://www.fennolark.com/update_demo.html$([ "$show" = 1 ] && echo '?linger=5')")
if [ "$show" = 1 ] && [ -n "${DISPLAY:-}" ]; then
  mkdir -m 700 "$work/runtime"
  launch=(env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "${run[@]}")
else
  [ "$show" = 1 ] && echo "== demo: no DISPLAY, running on a virtual display"
  launch=(env -u XDG_DATA_HOME HOME="$home" bash "$here/../tests/e2e/run_page.sh" "${run[@]}")
fi

# The page's console lines, told the way a person reads them.
show_line() {
  case "$1" in
    "console: step ok: "*) echo "  ok      ${1#console: step ok: }" ;;
    "console: step FAILED: "*) echo "  FAILED  ${1#console: step FAILED: }" ;;
    "console: progress: "*) echo "          progress ${1#console: progress: }" ;;
    "verdict: "*) ;;
    *) echo "  browser: $1" ;;
  esac
}
echo "== demo: the page reports"
"${launch[@]}" 2>"$work/browser.err" | tee "$work/browser.out" | while IFS= read -r line; do
  show_line "$line"
done
status=${PIPESTATUS[0]}

if [ "$status" = 77 ]; then
  echo "== demo: skipped, this machine cannot run the browser (see above)"
  exit 77
fi
failed=0
fail() { echo "== demo: FAILED: $*"; failed=1; }
if [ "$status" != 0 ]; then
  fail "the page did not pass (browser exit $status)"
  sed 's/^/  browser: /' "$work/browser.err"
fi

installed=$home/.mozilla/plugins/$main_name
if cmp -s "$installed" "$work/package/$main_name"; then
  echo "== demo: installed $installed"
else
  fail "$main_name is not in the sandbox's plug-ins folder"
fi

logs=("$home/.local/share/Fenno Lark/zvkinstallplugin/logs"/zvkinstallplugin.*_*.log.dec)
if [ "${#logs[@]}" = 1 ] && [ -f "${logs[0]}" ]; then
  echo "== demo: product log ${logs[0]}"
  [ "$keep" = 1 ] || echo "   (removed with the sandbox; --keep keeps it)"
  echo "== demo: what the plug-in logged about the site, the download and the install"
  grep -E "Site is |Request for URL |installer command is|installer return code|Master plugin version is" \
    "${logs[0]}" | sed 's/^\[[^]]*\] \[[^]]*\] [A-Z]*([^)]*): /  /'
  grep -qF "installer return code  is: 0" "${logs[0]}" ||
    fail "the product log does not tell of a successful install"
else
  fail "expected one product log file, found: ${logs[*]}"
fi

if [ -n "$plot" ]; then
  if bash "$here/plot_progress.sh" "$work/browser.out" >"$work/plot.svg" &&
     cp "$work/plot.svg" "$plot"; then
    echo "== demo: progress plot $plot"
  else
    fail "no progress plot written"
  fi
fi

if [ "$failed" = 0 ]; then
  echo "== demo: PASS, every step did what it should"
else
  echo "== demo: FAIL"
fi
exit "$failed"

#!/usr/bin/env bash
# Runs the demo vendor page in a browser runner with a sandbox home folder and
# checks what the update left behind.
# usage: run_demo.sh BROWSER PLUGIN_FOLDER MAIN_PLUGIN [--key SECRET_KEY] [--show] [--keep] [--plot FILE.svg]
#   BROWSER        zvk-browser, or zvk-qute for qutebrowser (same command line)
#   PLUGIN_FOLDER  holds libzvkinstallplugin.so and zvk-installer (zvk-browser's
#                  only plug-in folder; zvk-qute copies them into the sandbox's
#                  ~/.mozilla/plugins)
#   MAIN_PLUGIN    a shared library packed as the main plug-in "zvkplugin_2.91.0.7.so";
#                  the sandbox starts with it installed as the older 2.90.3.1
#   --key FILE     the minisign secret key (without password) of the package key
#                  the plug-in library was built with: the package is signed with
#                  it, and the page first sees a copy changed after signing refused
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
show=0 keep=0 plot= key=
while [ $# -gt 0 ]; do
  case "$1" in
    --key) [ $# -ge 2 ] || usage; key=$2; shift ;;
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
[ -z "$key" ] || [ -f "$key" ] || missing "secret package key" "$key"

version=2.91.0.7
main_name=zvkplugin_$version.so
package=zvkplugin_$version.tgz
# Installed before the update, which replaces it.
older_name=zvkplugin_2.90.3.1.so

work=$(mktemp -d "${TMPDIR:-/tmp}/zvk-demo.XXXXXX")
if [ "$keep" = 1 ]; then
  trap 'echo "sandbox kept: $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
home=$work/home serve=$work/serve
mkdir -p "$home/.mozilla/plugins" "$serve/packages" "$work/package"
cp "$here"/*.html "$serve/"
cp "$main_plugin" "$home/.mozilla/plugins/$older_name"
cp "$main_plugin" "$work/package/$main_name"
tar -czf "$serve/packages/$package" -C "$work/package" "$main_name"
# Signed, the package's signature goes beside it; beside a copy whose bytes
# were changed after signing (one more file in it) goes the same signature.
query=()
if [ -n "$key" ]; then
  if ! minisign -S -s "$key" -m "$serve/packages/$package" </dev/null >"$work/minisign.out" 2>&1; then
    cat "$work/minisign.out" >&2
    echo "run_demo: minisign could not sign the package with $key" >&2
    exit 3
  fi
  mkdir -p "$serve/packages/changed" "$work/changed"
  cp "$work/package/$main_name" "$work/changed/"
  echo "not what was signed" > "$work/changed/extra.txt"
  tar -czf "$serve/packages/changed/$package" -C "$work/changed" "$main_name" extra.txt
  cp "$serve/packages/$package.minisig" "$serve/packages/changed/"
  query+=(signed=1)
fi
[ "$show" = 1 ] && query+=(linger=5)
page_url=http://www.fennolark.com/update_demo.html$( (IFS='&'; [ ${#query[@]} = 0 ] || echo "?${query[*]}") )

# The package comes in some forty pieces a tenth of a second apart, so the
# download lasts a few seconds and the page's progress reports can be seen
# arriving at most twice a second.
size=$(stat -c %s "$serve/packages/$package")
piece=$(( (size + 39) / 40 ))

echo "== demo: sandbox home $home"
echo "== demo: package $package ($size bytes) holding $main_name," \
     "$([ -n "$key" ] && echo "signed with $key" || echo "not signed")"
echo "== demo: installed before the update: $older_name"

run=("$browser" --serve "$serve" --plugins "$plugins" --timeout 120
     --fault "/packages/$package=trickle:$piece/100"
     "$page_url")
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
    "console: note: "*) echo "  note    ${1#console: note: }" ;;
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
# The update replaced the older version; nothing of the changed copy came in.
main_plugins=$(cd "$home/.mozilla/plugins" && ls -d *zvkplugin_* extra.txt 2>/dev/null | tr '\n' ' ')
if [ "$main_plugins" = "$main_name " ]; then
  echo "== demo: $older_name was replaced, $main_name is the only main plug-in"
else
  fail "the plug-ins folder holds these main plug-in files: $main_plugins"
fi

logs=("$home/.local/share/Fenno Lark/zvkinstallplugin/logs"/zvkinstallplugin.*_*.log.dec)
if [ "${#logs[@]}" = 1 ] && [ -f "${logs[0]}" ]; then
  echo "== demo: product log ${logs[0]}"
  [ "$keep" = 1 ] || echo "   (removed with the sandbox; --keep keeps it)"
  echo "== demo: what the plug-in logged about the site, the download and the install"
  grep -E "Site is |Request for URL |Package signature |Packages are not verified|installer command is|installer return code|Master plugin version is" \
    "${logs[0]}" | sed 's/^\[[^]]*\] \[[^]]*\] [A-Z]*([^)]*): /  /'
  grep -qF "installer return code  is: 0" "${logs[0]}" ||
    fail "the product log does not tell of a successful install"
  if [ -n "$key" ]; then
    grep -qF "Package signature refused: bad signature" "${logs[0]}" ||
      fail "the product log does not tell of the refused package"
    [ "$(grep -cF "installer return code" "${logs[0]}")" = 1 ] ||
      fail "the installer ran for more than the genuine package"
  fi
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

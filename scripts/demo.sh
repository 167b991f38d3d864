#!/usr/bin/env bash
# The main job, end to end: installs what is missing, builds the plug-in, its
# installer, the real-browser runner and the library packed as the demo's main
# plug-in, then runs the demo vendor page (demo/update_demo.html) in the
# browser with a sandbox home folder: the page shows the versions and a few
# error texts, sees a package changed after signing refused, downloads and
# installs main plug-in 2.91.0.7 over the older 2.90.3.1 with progress, and
# shows the new version. The build trusts a throwaway package key that
# minisign makes in out/demo/demo-key, which signs the demo's package. Prints
# each step the page reports and the product log file; exits 0 only when
# every step did what it should.
# Usage: bash scripts/demo.sh [--browser zvk-browser|qutebrowser] [--show] [--keep] [--plot FILE.svg]
#   (as root on Debian 12; the build goes to ./out/demo)
#   --browser  our QtWebKit page runner (the default), or qutebrowser with its
#              QtWebKit backend, the browser a Debian user has for the plug-in
#   --show  show the browser window on $DISPLAY (a virtual display otherwise)
#   --keep  keep the sandbox home folder and print its path
#   --plot  write the progress reports the page received against time as SVG
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
source scripts/lib.sh

for option in "$@"; do
  case "$option" in
    -h|--help) sed -n '/^# Usage:/,/^#   --plot/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  esac
done
# A relative plot path names a file in the caller's folder.
arguments=()
browser=zvk-browser
while [ $# -gt 0 ]; do
  case "$1" in
    --browser) case "${2:-}" in
                 zvk-browser|qutebrowser) browser=$2 ;;
                 *) echo "demo: --browser takes zvk-browser or qutebrowser" >&2; exit 3 ;;
               esac
               shift 2 ;;
    --plot) [ $# -ge 2 ] || { echo "demo: --plot needs a file" >&2; exit 3; }
            case "$2" in /*) arguments+=(--plot "$2") ;; *) arguments+=(--plot "$caller/$2") ;; esac
            shift 2 ;;
    --show|--keep) arguments+=("$1"); shift ;;
    *) echo "demo: unknown option $1 (see --help)" >&2; exit 3 ;;
  esac
done

bash scripts/install-deps.sh

# The compiler's output goes to a log file, shown only when the build fails.
echo "== demo: building into out/demo (the first build takes some minutes;" \
     "compiler output in out/demo/build.log)"
# A throwaway package key pair, made once per build folder (no password):
# the build trusts its public key, and the demo signs its package with it.
key_folder=out/demo/demo-key
if [ ! -f "$key_folder/demo.key" ] || [ ! -f "$key_folder/demo.pub" ]; then
  mkdir -p "$key_folder"
  minisign -G -W -f -p "$key_folder/demo.pub" -s "$key_folder/demo.key" </dev/null >/dev/null
  echo "== demo: made a throwaway package key pair in $key_folder"
fi
cmake -S . -B out/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZVK_BUILD_BENCH=OFF "${compiler_launcher[@]}" \
  -DZVK_PACKAGE_KEYS="$(sed -n 2p "$key_folder/demo.pub")" >/dev/null
targets=(zvkinstallplugin zvk-installer zvk-browser zvkfixture)
runner=out/demo/tools/browser/zvk-browser
if [ "$browser" = qutebrowser ]; then
  targets+=(zvk-qute)
  runner=out/demo/tools/qutebrowser/zvk-qute
fi
if ! cmake --build out/demo -j "$(nproc)" --target "${targets[@]}" >out/demo/build.log 2>&1; then
  tail -n 40 out/demo/build.log
  echo "== demo: FAILED: the build failed (out/demo/build.log)"
  exit 1
fi

echo "== demo: in $browser"
bash demo/run_demo.sh "$runner" out/demo/plugin \
  out/demo/tests/e2e/plugins/libzvkfixture.so --key "$key_folder/demo.key" "${arguments[@]}"

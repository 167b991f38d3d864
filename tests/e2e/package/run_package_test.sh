#!/usr/bin/env bash
# Builds the Debian package of a build folder with cpack into a temporary
# folder, checks its name, fields and files, has lintian look at it, unpacks
# it into a temporary root (dpkg -x) and runs the demo with the unpacked
# /usr/lib/mozilla/plugins as the browser's plug-in folder: the unpacked
# plug-in must find its zvk-installer beside itself (there is none on the
# PATH to fall back on).
# usage: run_package_test.sh CPACK BUILD BROWSER MAIN_PLUGIN VERSION
set -euo pipefail
cpack=$1 build=$2 browser=$3 main_plugin=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "package: FAILED: $*" >&2; failed=1; }

for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null ||
    { echo "package: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
if command -v zvk-installer >/dev/null; then
  echo "package: a zvk-installer on the PATH would hide whether the plug-in finds its own" >&2
  exit 1
fi

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$work/out/zvkinstallplugin_${version}_amd64.deb
[ -f "$deb" ] || { echo "package: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2; exit 1; }
echo "== package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zvkinstallplugin ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
echo "== package: Depends: $depends"
# What the two programs link, as dpkg-shlibdeps finds it.
for library in libc6 libstdc++6 libarchive13 libboost-filesystem1.74.0 libboost-thread1.74.0; do
  [[ ", $depends" == *", $library "* ]] || fail "Depends lacks $library"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no long part"

dpkg -x "$deb" "$work/root"
files=$(cd "$work/root" && find . ! -type d -printf '%p %m\n' | sort | tr '\n' ';')
expected="./usr/lib/mozilla/plugins/libzvkinstallplugin.so 644;./usr/lib/mozilla/plugins/zvk-installer 755;"
expected+="./usr/share/doc/zvkinstallplugin/changelog.gz 644;./usr/share/doc/zvkinstallplugin/copyright 644;"
[ "$files" = "$expected" ] || fail "files and modes: $files"

lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
# Its remark on running as root says nothing about the package.
lintian_output=$(grep -v 'running with root privileges' "$work/lintian.txt" || true)
echo "== package: lintian: ${lintian_output:-no errors, no warnings}"
[ "$lintian_status" = 0 ] || fail "lintian exited $lintian_status"

echo "== package: the demo with the unpacked /usr/lib/mozilla/plugins"
bash "$here/../../../demo/run_demo.sh" "$browser" "$work/root/usr/lib/mozilla/plugins" \
  "$main_plugin" || fail "the demo did not pass with the unpacked plug-in"
[ "$failed" = 0 ] && echo "== package: PASS"
exit "$failed"

#!/usr/bin/env bash
# Runs the hostile-pages table (cases.txt) in zvk-browser with the installer
# plug-in and the probe plug-in: one browser run for the web cases, one for the
# file cases, each case in a frame of its own. Then checks the server's request
# log: no refused case may have fetched its package, and every served case must
# have asked for its own (which shows that a fetch would be seen).
# usage: run_hostile_pages.sh BROWSER INSTALLER_PLUGIN_FOLDER PROBE_PLUGIN_FOLDER
set -euo pipefail
browser=$1 installer_plugins=$2 probe_plugins=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
serve=$work/serve files=$work/files
mkdir -p "$serve" "$files" "$work/home"

# Every host of the table goes to the tool's server: the vendor domains, the
# look-alikes (subdomains included), the Cyrillic ones in both forms (the tool
# compares hosts as Qt shows them, which is the Unicode form), and the IP
# addresses.
domains=fennolark.com,fennolark.net,fennolark.io,evilfennolark.com,evil.net,fennolarkk.com
domains+=,fennolark.co,fennolark.comm,xn--fnnolark-c8g.com,xn--fennlark-qbh.com,fеnnolark.com
domains+=,fennоlark.com,127.0.0.2,::1

js_string() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}

# The page path of a web location, for a copy of the case page there.
served_path() {
  local rest=${1#*://} path=/
  case "$rest" in */*) path=/${rest#*/} ;; esac
  path=${path%%\?*}
  path=${path%%#*}
  case "$path" in */) path+=index.html ;; esac
  printf '%s' "$path"
}

refused=() served=()
number=0
echo "var cases = [" > "$work/cases.js"
while read -r expected kind location; do
  case "$expected" in ''|'#'*) continue ;; esac
  number=$((number + 1))
  name=$(printf 'c%02d' "$number")
  case "$expected" in
    refused) refused+=("$name") ;;
    allowed) served+=("$name") ;;
  esac
  location=${location//@FILES@/$files}
  case "$kind" in
    frame|inside) target=$serve$(served_path "$location") ;;
    file) target=$files/$location ;;
    *) target= ;;
  esac
  if [ -n "$target" ]; then
    mkdir -p "$(dirname "$target")"
    cp "$here/case.html" "$target"
  fi
  printf '  {name: "%s", expected: "%s", kind: "%s", location: %s},\n' \
    "$name" "$expected" "$kind" "$(js_string "${location:-}")" >> "$work/cases.js"
done < "$here/cases.txt"
echo "];" >> "$work/cases.js"

for folder in "$serve" "$files"; do
  cp "$here/hostile_top.html" "$here/case.html" "$here/relay.html" "$work/cases.js" "$folder/"
done

# The engine reports a refused cross-frame access as a script error even when
# the script catches it, and relay.html may meet one and retry (see there);
# the top page judges every case itself, and a case page that fails sends no
# report, which fails its case.
run_browser() {
  HOME=$work/home bash "$here/../run_page.sh" "$browser" --serve "$serve" \
    --plugins "$installer_plugins" --plugins "$probe_plugins" --domains "$domains" \
    --log-requests --timestamps --timeout 150 --allow-script-errors "$1" |
    tee -a "$work/output.txt"
}

run_browser "http://www.fennolark.com/hostile_top.html"
if grep -q '^refused file\|^allowed file' "$here/cases.txt"; then
  run_browser "file://$files/hostile_top.html?run=file"
fi

# Request lines look like "[TIME] request: https://www.fennolark.com/fetch/c01.tgz -> ...".
fetched() { grep -qE "(^|\] )request: [^ ]*/fetch/$1\.tgz " "$work/output.txt"; }
status=0
for name in "${refused[@]}"; do
  if fetched "$name"; then
    echo "refused case $name fetched its package" >&2
    status=1
  fi
done
for name in "${served[@]}"; do
  if ! fetched "$name"; then
    echo "served case $name did not fetch its package" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "no refused case fetched anything; every served case fetched its package"
exit "$status"

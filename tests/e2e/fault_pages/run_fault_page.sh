#!/usr/bin/env bash
# Runs one fault page with the installer plug-in in zvk-browser, after a
# set-up that spoils the plug-in's world, then checks what the plug-in logged.
# usage: run_fault_page.sh SETUP PAGE BROWSER PLUGIN_FOLDER
# SETUP is one of:
#   none                nothing spoiled
#   downloads_file      a plain file where the downloads folder goes
#   package_too_large   nothing spoiled; the page's package is announced far
#                       larger than the plug-in takes
#   downloads_symlink   the downloads folder is a symbolic link to a folder
#                       holding a file, which must stay
#   downloads_readonly  a downloads folder that cannot be written (a read-only
#                       bind mount when running as root, where permissions
#                       do not stop writes; skipped, exit 77, if that fails
#                       or the folder can still be written)
#   disk_full           files written by the browser are limited to 1 MiB
#                       (ulimit -f, with SIGXFSZ ignored so writes fail); the
#                       engine's own copy of the stream hits the limit first
#                       (skipped, exit 77, where the limit cannot be set)
#   small_filesystem    the downloads folder is a 1 MiB file system (root
#                       only; skipped, exit 77, where mounting fails)
#   installer_killed    a stand-in zvk-installer that dies of SIGKILL
#   held_installer      a stand-in zvk-installer that says it runs, holds on
#                       until the page has left, then succeeds
#   memory_probe        the page may read the browser's memory
# Every page runs with a home folder of its own; the browser must exit with
# the page's verdict (a crash or an abort fails), and exactly one product log
# must be there.
set -euo pipefail
setup=$1 page=$2 browser=$3 plugins=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
mounted= linker=
cleanup() {
  if [ -n "$linker" ]; then kill "$linker" 2>/dev/null || true; fi
  if [ -n "$mounted" ]; then umount "$mounted" || true; fi
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
home=$work/home serve=$work/serve
data="$home/.local/share/Fenno Lark/zvkinstallplugin"
mkdir -p "$home" "$serve/resources" "$serve/packages" "$work/bundle/zvkplugin_9.8.7.6.plugin"
cp "$here"/*.html "$serve/"
cp "$here"/resources/*.html "$here/../pages/resources/check.js" "$serve/resources/"
echo "main plug-in 9.8.7.6" > "$work/bundle/zvkplugin_9.8.7.6.plugin/Info.txt"
tar -czf "$serve/packages/zvkplugin_9.8.7.6.tgz" -C "$work/bundle" zvkplugin_9.8.7.6.plugin
unset XDG_DATA_HOME

# The plug-in runs the zvk-installer beside its library: a stand-in needs a
# plug-in folder of its own. The script's body comes on standard input.
stand_in_installer() {
  mkdir "$work/plugins"
  cp "$plugins/libzvkinstallplugin.so" "$work/plugins/"
  { echo '#!/bin/sh'; cat; } > "$work/plugins/zvk-installer"
  chmod +x "$work/plugins/zvk-installer"
  plugins=$work/plugins
}

# A stand-in for a page that leaves while the installer runs. It tells the
# page that it runs ("started" in the served installer-runs.txt), then holds on
# until the instance that started it is gone, so the page leaves during the
# installation however slow the machine is; then it succeeds. The product log
# tells: one more "destructing" line than when the stand-in started, and no
# instance left (as many as "Creating" lines). Both, as the log's own thread
# writes the lines to the file a little later on a busy machine. The product
# log is served as product-log.txt, where the page sees the plug-in reap it.
held_installer() {
  stand_in_installer <<EOF
runs='$serve/installer-runs.txt'
log=\$(ls '$data/logs'/zvkinstallplugin.*_*.log.dec)
ln -sf "\$log" '$serve/product-log.txt'
count() { grep -cF "\$1" "\$log"; }
destroyed() { count 'destructing zvkautoinstall plugin '; }
before=\$(destroyed)
echo "started \$*" >> "\$runs"
waited=0
while [ "\$(destroyed)" -le "\$before" ] ||
      [ "\$(destroyed)" -lt "\$(count 'Creating zvkautoinstall plugin ')" ]; do
  if [ \$waited -ge 1200 ]; then
    echo "gave up waiting for the page to leave" >> "\$runs"
    exit 0
  fi
  sleep 0.05
  waited=\$((waited + 1))
done
echo "ended" >> "\$runs"
EOF
}

skip() {
  echo "$setup: $1, so this machine cannot make the set-up: skipped"
  exit 77
}

mount_or_skip() {  # mount ARGS... (the last one is the mount point)
  [ "$(id -u)" = 0 ] || skip "mounting needs root"
  local refusal
  refusal=$(mount "$@" 2>&1) || skip "mount refused (${refusal%%$'\n'*})"
  mounted=${!#}
}

extra=()
case "$setup" in
  none|package_too_large) ;;
  downloads_file)
    mkdir -p "$data"
    echo "not a folder" > "$data/downloads" ;;
  downloads_symlink)
    mkdir -p "$data" "$work/elsewhere"
    echo "not the plug-in's" > "$work/elsewhere/kept.txt"
    ln -s "$work/elsewhere" "$data/downloads" ;;
  downloads_readonly)
    mkdir -p "$data/downloads"
    echo "from an earlier update" > "$data/downloads/old.tgz"
    if [ "$(id -u)" = 0 ]; then
      mount_or_skip --bind "$data/downloads" "$data/downloads"
      mount_or_skip -o remount,bind,ro "$data/downloads"
    else
      chmod 555 "$data/downloads"
    fi
    if touch "$data/downloads/probe" 2>/dev/null; then
      skip "the read-only downloads folder can still be written (a privilege that passes permissions)"
    fi ;;
  small_filesystem)
    mkdir -p "$data/downloads"
    mount_or_skip -t tmpfs -o size=1m tmpfs "$data/downloads" ;;
  disk_full)
    (ulimit -f 1024) 2>/dev/null || skip "no file-size limit can be set (ulimit -f)"
    # Only the browser is limited (the X server keeps its shared memory), and
    # the browser draws without shared memory, whose segments count as files.
    printf '#!/bin/sh\ntrap "" XFSZ\nulimit -f 1024\nQT_X11_NO_MITSHM=1 exec "%s" "$@"\n' \
      "$browser" > "$work/limited-browser"
    chmod +x "$work/limited-browser"
    browser=$work/limited-browser ;;
  installer_killed) stand_in_installer <<< 'kill -KILL $$' ;;
  held_installer) held_installer ;;
  memory_probe)
    extra+=(--memory-probe)
    # Freed memory held back by the address sanitizer would count as growth.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0:thread_local_quarantine_size_kb=0" ;;
  *) echo "unknown set-up $setup" >&2; exit 2 ;;
esac

# The product log is served as product-log.txt as soon as the plug-in has
# made it, for pages that wait for the plug-in's own lines (a page cannot
# know the file's name, which holds the time and the process id).
(
  for _ in $(seq 4000); do
    for made in "$data/logs"/zvkinstallplugin.*_*.log.dec; do
      if [ -f "$made" ]; then
        ln -sf "$made" "$serve/product-log.txt"
        exit 0
      fi
    done
    sleep 0.05
  done
) &
linker=$!

status=0
HOME=$home bash "$here/../run_page.sh" "$browser" \
  --serve "$serve" --plugins "$plugins" --timeout 120 --timestamps "${extra[@]}" \
  "http://www.fennolark.com/$page.html" || status=$?
[ "$status" = 0 ] || exit "$status"

logs=("$data/logs"/zvkinstallplugin.*_*.log.dec)
if [ "${#logs[@]}" != 1 ] || [ ! -f "${logs[0]}" ]; then
  echo "expected one log file, found: ${logs[*]}" >&2
  exit 1
fi
log=${logs[0]}
fail() {
  echo "$1" >&2
  cat "$log" >&2
  exit 1
}
expect_lines() {  # COUNT TEXT: at least COUNT log lines hold TEXT
  local found
  found=$(grep -cF -- "$2" "$log" || true)
  [ "$found" -ge "$1" ] || fail "log file holds \"$2\" $found times, expected at least $1:"
}
expect_none() {
  if grep -qF -- "$1" "$log"; then fail "log file holds \"$1\":"; fi
}
expect_lines 1 "Creating zvkautoinstall plugin "
case "$setup" in
  downloads_file|downloads_symlink|downloads_readonly|disk_full|small_filesystem|package_too_large)
    expect_lines 1 "updatePluginCallback FAILED "
    expect_none "Create process started"
    if [ -n "$(find "$data/downloads" -name '*.bin' 2>/dev/null)" ]; then
      fail "a package that could not be stored is left in the downloads folder:"
    fi ;;
  installer_killed)
    expect_lines 1 "installer return code  is: 9" ;;
  held_installer)
    expect_lines 4 "destructing zvkautoinstall plugin "
    expect_lines 2 "installer return code  is: 0"
    ended=$(grep -c '^ended' "$serve/installer-runs.txt" || true)
    [ "$ended" = 2 ] || fail "the stand-in installer ended $ended times after the page left, \
expected 2 ($(tr '\n' ';' 2>/dev/null < "$serve/installer-runs.txt")):" ;;
esac
case "$setup" in
  downloads_file) [ -f "$data/downloads" ] || fail "the plain file went:" ;;
  package_too_large) expect_lines 1 "bytes announced, more than" ;;
  downloads_symlink)
    expect_lines 1 "The downloads folder is a symbolic link, not followed"
    [ "$(ls -A "$work/elsewhere")" = kept.txt ] || fail "the linked folder was changed:" ;;
  downloads_readonly) expect_lines 1 "Could not create the package" ;;
  small_filesystem) expect_lines 1 "Could not write the package" ;;
esac
# Whatever went wrong, no download leaves its partial package file behind.
if [ -n "$(find "$data/downloads" -name '.partial-package-*' 2>/dev/null)" ]; then
  fail "a partial package file is left in the downloads folder:"
fi
echo "log file ${log##*/} holds the expected lines"

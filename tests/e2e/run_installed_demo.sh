#!/usr/bin/env bash
# Installs the plug-in from a build into a fresh plug-in folder the way the
# README says, checks that exactly the plug-in library and zvk-installer land
# there, and runs the demo with that folder as the browser's plug-in folder:
# the installed copy must work without the build tree (it finds its installer
# beside itself).
# usage: run_installed_demo.sh CMAKE BUILD BROWSER MAIN_PLUGIN
set -euo pipefail
cmake=$1 build=$2 browser=$3 main_plugin=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/plugins" --component plugin >/dev/null

installed=$(cd "$work/plugins" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
if [ "$installed" != "libzvkinstallplugin.so zvk-installer " ]; then
  echo "installed into the plug-in folder: $installed" >&2
  exit 1
fi
bash "$here/../../demo/run_demo.sh" "$browser" "$work/plugins" "$main_plugin"

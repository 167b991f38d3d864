#!/usr/bin/env bash
# scripts/check-layers.sh passes on the project as it is, and fails on a copy
# with one include, or one folder library link, planted against the order,
# naming that file and line.
# usage: check_layers_test.sh PROJECT_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/check-layers.sh" "$root" >/dev/null

mkdir -p "$work/tools"
cp -r "$root/talk" "$root/src" "$root/common" "$root/zvkinstallplugin" "$work/"
cp -r "$root/tools/installer" "$work/tools/"
# The runtime reaching up into the product's helpers, on line 2.
planted=talk/base/stream.cc
sed -i '1a #include "common/zvkhelpers.h"' "$work/$planted"
if bash "$root/scripts/check-layers.sh" "$work" 2>"$work/report"; then
  echo "check-layers passed a planted upward include" >&2
  exit 1
fi
if ! grep -q "^$planted:2: talk/base includes \"common/zvkhelpers.h\"" "$work/report"; then
  echo "check-layers did not name the planted include:" >&2
  cat "$work/report" >&2
  exit 1
fi
cp "$root/$planted" "$work/$planted"

# The runtime's scripting layer linking the layer above it: a cycle.
planted=src/ScriptingCore/CMakeLists.txt
echo 'zvk_folder_library(ScriptingCore DEPS talk_base
                   PluginCore)' >"$work/$planted"
if bash "$root/scripts/check-layers.sh" "$work" 2>"$work/report"; then
  echo "check-layers passed a planted upward link" >&2
  exit 1
fi
if ! grep -q "^$planted:1: ScriptingCore links PluginCore, which is not below it" "$work/report" ||
   grep -q "links talk_base" "$work/report"; then
  echo "check-layers did not name just the planted link:" >&2
  cat "$work/report" >&2
  exit 1
fi
echo "check-layers passes the project and names a planted upward include and link"

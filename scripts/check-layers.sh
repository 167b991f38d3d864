#!/usr/bin/env bash
# The source folders are layers; an #include may point at its own layer or
# one below it, never up. This reads every #include of the source folders, and
# the libraries each folder library links, and fails, naming file and line,
# for each that points the wrong way.
# Usage: bash scripts/check-layers.sh [ROOT]   (ROOT defaults to the project)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Lowest first. The framework is a chain; the product's helpers (common) and
# the program use the framework's abstractions, never NPAPI; the package
# installer stands alone.
framework=(talk/base src/ScriptingCore src/PluginCore src/NpapiCore src/PluginAuto)
abstractions="talk/base src/ScriptingCore src/PluginCore"
declare -A may_use
below=
for layer in "${framework[@]}"; do
  below+=" $layer"
  may_use[$layer]=$below
done
may_use[common]="$abstractions common"
may_use[zvkinstallplugin]="$abstractions common zvkinstallplugin"
may_use[tools/installer]="tools/installer"

# layer_of PATH: the layer an include path or a file path belongs to.
layer_of() {
  case "$1" in
    talk/base/*) echo talk/base ;;
    ScriptingCore/* | src/ScriptingCore/*) echo src/ScriptingCore ;;
    PluginCore/* | src/PluginCore/*) echo src/PluginCore ;;
    NpapiCore/* | src/NpapiCore/*) echo src/NpapiCore ;;
    PluginAuto/* | src/PluginAuto/*) echo src/PluginAuto ;;
    common/*) echo common ;;
    zvkinstallplugin/*) echo zvkinstallplugin ;;
    tools/installer/*) echo tools/installer ;;
  esac
}

wrong=0
while IFS=: read -r file line text; do
  included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
  if [[ $included == ../* || $included == */../* ]]; then
    echo "$file:$line: includes \"$included\" by a path that leaves its folder" >&2
    wrong=$((wrong + 1))
    continue
  fi
  target=$(layer_of "$included")
  [ -n "$target" ] || continue # the folder's own files, or outside headers
  source=$(layer_of "$file")
  if [[ " ${may_use[$source]} " != *" $target "* ]]; then
    echo "$file:$line: $source includes \"$included\" from $target, which is not below it" >&2
    wrong=$((wrong + 1))
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
           --include='*.h' --include='*.cc' --include='*.cpp' --include='*.mm' --include='*.in' \
           talk/base src common zvkinstallplugin tools/installer)

# The folder libraries' links (zvk_folder_library NAME DEPS ...) follow the
# same order, strictly: each names only libraries below itself, so the link
# graph of the folder libraries has no cycle.
libraries=(talk_base ScriptingCore PluginCore NpapiCore MacModels PluginAuto)
declare -A may_link
below=
for library in "${libraries[@]}"; do
  may_link[$library]=$below
  below+=" $library"
done
may_link[zvkcommon]="talk_base ScriptingCore PluginCore"
may_link[zvkinstall]="talk_base ScriptingCore PluginCore zvkcommon"
while IFS=: read -r file line call; do
  read -r library _ deps <<<"$call"
  if [ -z "${may_link[$library]+known}" ]; then
    echo "$file:$line: folder library $library has no place in the layer order of scripts/check-layers.sh" >&2
    wrong=$((wrong + 1))
    continue
  fi
  for dep in $deps; do
    [ -n "${may_link[$dep]+known}" ] || continue # outside libraries
    if [[ " ${may_link[$library]} " != *" $dep "* ]]; then
      echo "$file:$line: $library links $dep, which is not below it" >&2
      wrong=$((wrong + 1))
    fi
  done
done < <(find talk/base src common zvkinstallplugin -name CMakeLists.txt -print0 | sort -z |
           xargs -0 awk '/zvk_folder_library\(/ { at = FNR; call = "" }
                         at { call = call " " $0 }
                         at && /\)/ { sub(/.*zvk_folder_library\(/, "", call); sub(/\).*/, "", call)
                                      gsub(/[[:space:]]+/, " ", call); sub(/^ /, "", call)
                                      print FILENAME ":" at ":" call; at = 0 }')

if [ "$wrong" -ne 0 ]; then
  echo "check-layers: $wrong include(s) or link(s) against the layer order" \
       "(talk/base, ScriptingCore, PluginCore, NpapiCore, PluginAuto; common and the program above the abstractions)" >&2
  exit 1
fi
echo "check-layers: every include and folder library link follows the layer order"

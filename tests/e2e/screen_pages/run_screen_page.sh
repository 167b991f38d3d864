#!/usr/bin/env bash
# Runs element_over_page.html (one colour everywhere, a large plug-in element
# over it) in a browser runner with a home folder of its own, takes a picture
# of the screen at the verdict and checks that the element shows the page.
# usage: run_screen_page.sh BROWSER PLUGIN_FOLDER SCREENCHECK PICTURE [--covered-by MIME]
#   BROWSER      zvk-browser or zvk-qute
#   PICTURE      where the picture is kept, for a person to look at
#   --covered-by embeds MIME instead of the installer plug-in and succeeds only
#                when the check sees the element cover the page (a plug-in that
#                paints black there shows that the check can fail)
set -euo pipefail
[ $# = 4 ] || [ $# = 6 ] || { sed -n '/^# usage:/,/^#  *paints/s/^# \{0,1\}//p' "$0" >&2; exit 3; }
browser=$1 plugins=$2 screencheck=$3 picture=$4 covered_by=
[ $# = 4 ] || { [ "$5" = --covered-by ] && covered_by=$6; } || exit 3
here=$(cd "$(dirname "$0")" && pwd)
colour='#2e8b57'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/serve"
cp "$here/element_over_page.html" "$work/serve/"
url=http://www.fennolark.com/element_over_page.html
[ -z "$covered_by" ] || url="$url?type=$covered_by"

rm -f "$picture"
HOME=$work/home bash "$here/../run_page.sh" "$browser" --serve "$work/serve" --plugins "$plugins" \
  --timeout 120 --screenshot "$picture" "$url"
status=0
"$screencheck" check "$picture" "$colour" || status=$?
echo "picture kept: $picture"
if [ -z "$covered_by" ]; then
  exit "$status"
fi
[ "$status" = 1 ] || { echo "the check did not see the $covered_by element cover the page" >&2; exit 1; }
echo "the check sees the $covered_by element cover the page, as it should"

#!/usr/bin/env bash
# Runs one installer plug-in page in zvk-browser with a home folder of its own,
# then checks the product log file the plug-in left there.
# usage: run_installer_page.sh PAGE BROWSER PLUGIN_FOLDER PROBE_FOLDER [SECRET_KEY]
# The probe plug-in (PROBE_FOLDER) is there too, for pages that need to know
# when the engine has given the plug-ins of the page their window.
# The served folder is made fresh: these pages, check.js, a real package
# (a plug-in bundle zvkplugin_9.8.7.6.plugin in a gzip-compressed tar) and a
# corrupt one, the page developer's guide with its helper zvkinstall.js, and
# the guide's example page (example.html, taken from the guide itself, so the
# two never part). Pages
# named *_lookalike are loaded from a host that only looks like a vendor's,
# which the browser tool maps to its server as well. Pages named *_signed
# run a plug-in library built with a package key: the runner signs the real
# package with that key's SECRET_KEY (minisign, no password) and serves it
# beside copies that must be refused (see sign_packages). The *_rollback_signed
# page runs over an installed main plug-in of the package's own version and
# is also offered an older one, genuinely signed.
set -euo pipefail
page=$1 browser=$2 plugins=$3 probe_plugins=$4 secret_key=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home serve=$work/serve
mkdir -p "$home" "$serve/resources" "$serve/packages" "$work/bundle/zvkplugin_9.8.7.6.plugin"
cp "$here"/*.html "$serve/"
cp -r "$here/frames" "$serve/"
cp "$here/../pages/resources/check.js" "$serve/resources/"
# The version the build gave the plug-in (CTest passes it), for the pages
# that check the plug-in's own answer.
echo "var productVersion = \"${ZVK_PRODUCT_VERSION:?not set: run the page through CTest}\";" \
  > "$serve/resources/product_version.js"
docs=$here/../../../docs
cp "$docs/zvkinstall.js" "$docs/page-api.md" "$serve/"
# The one html block after the guide's "example-page" marker.
awk '/<!-- example-page -->/ { marked = 1; next }
     marked && /^```html$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$docs/page-api.md" > "$serve/example.html"
if ! grep -q '</body>' "$serve/example.html"; then
  echo "the guide holds no example page" >&2
  exit 1
fi
# installer_example.html holds only the scripts that drive the example page.
awk -v driver="$here/installer_example.html" \
  '/<\/body>/ { while ((getline line < driver) > 0) print line } { print }' \
  "$serve/example.html" > "$serve/installer_example.html"
echo "main plug-in 9.8.7.6" > "$work/bundle/zvkplugin_9.8.7.6.plugin/Info.txt"
tar -czf "$serve/packages/zvkplugin_9.8.7.6.tgz" -C "$work/bundle" zvkplugin_9.8.7.6.plugin
head -c 4096 /dev/urandom > "$serve/packages/corrupt.tgz"

# The genuine package signed; a valid package of the same name whose bytes
# differ from what was signed, given the genuine signature; the genuine
# package and signature served under another version's name; the genuine
# package without its signature.
sign_packages() {
  local packages=$serve/packages
  minisign -S -s "$secret_key" -m "$packages/zvkplugin_9.8.7.6.tgz" </dev/null >/dev/null
  mkdir -p "$packages/tampered" "$packages/renamed" "$packages/unsigned"
  echo "not what was signed" > "$work/bundle/zvkplugin_9.8.7.6.plugin/Extra.txt"
  tar -czf "$packages/tampered/zvkplugin_9.8.7.6.tgz" -C "$work/bundle" zvkplugin_9.8.7.6.plugin
  cp "$packages/zvkplugin_9.8.7.6.tgz.minisig" "$packages/tampered/"
  cp "$packages/zvkplugin_9.8.7.6.tgz" "$packages/renamed/zvkplugin_9.8.7.7.tgz"
  cp "$packages/zvkplugin_9.8.7.6.tgz.minisig" "$packages/renamed/zvkplugin_9.8.7.7.tgz.minisig"
  cp "$packages/zvkplugin_9.8.7.6.tgz" "$packages/unsigned/"
  mkdir -p "$packages/older" "$work/older/zvkplugin_9.8.7.5.plugin"
  echo "main plug-in 9.8.7.5" > "$work/older/zvkplugin_9.8.7.5.plugin/Info.txt"
  tar -czf "$packages/older/zvkplugin_9.8.7.5.tgz" -C "$work/older" zvkplugin_9.8.7.5.plugin
  minisign -S -s "$secret_key" -m "$packages/older/zvkplugin_9.8.7.5.tgz" </dev/null >/dev/null
}
case "$page" in
  *_signed)
    if [ -z "$secret_key" ]; then
      echo "a signed page needs the secret package key" >&2
      exit 1
    fi
    sign_packages
    ;;
esac

host=www.fennolark.com
case "$page" in *_lookalike) host=www.evilfennolark.com ;; esac
# The update pages update an older main plug-in, which the update replaces.
case "$page" in
  *_rollback_signed)
    mkdir -p "$home/.mozilla/plugins/zvkplugin_9.8.7.6.plugin"
    echo "installed copy" > "$home/.mozilla/plugins/zvkplugin_9.8.7.6.plugin/Info.txt"
    ;;
  *_update|*_signed)
    mkdir -p "$home/.mozilla/plugins/zvkplugin_2.91.0.7.plugin"
    echo "main plug-in 2.91.0.7" > "$home/.mozilla/plugins/zvkplugin_2.91.0.7.plugin/Info.txt"
    ;;
esac

status=0
HOME=$home bash "$here/../run_page.sh" "$browser" --serve "$serve" --plugins "$plugins" \
  --plugins "$probe_plugins" \
  --domains fennolark.com,fennolark.net,fennolark.io,evilfennolark.com \
  --timeout 120 --timestamps "http://$host/$page.html" || status=$?
[ "$status" = 0 ] || exit "$status"

# One log file per process, named after the plug-in, the start time in
# seconds and the process id, holding the lines of what the page did.
logs=("$home/.local/share/Fenno Lark/zvkinstallplugin/logs"/zvkinstallplugin.*_*.log.dec)
if [ "${#logs[@]}" != 1 ] || [ ! -f "${logs[0]}" ]; then
  echo "expected one log file, found: ${logs[*]}" >&2
  exit 1
fi
expected=("Creating zvkautoinstall plugin ")
case "$page" in
  *_lookalike) expected+=("Site is INVALID ") ;;
  *_update|*_promise|*_example|*_framed) expected+=("Site is VALID " "Request for URL " "installer return code  is: 0") ;;
  *_rollback_signed)
    expected+=("Site is VALID " "Package signature verified"
               "zvk-installer: Package refused: 9.8.7.5 is older than the installed 9.8.7.6"
               "installer return code  is: 768" "installer return code  is: 0")
    ;;
  *_signed)
    expected+=("Site is VALID " "installer return code  is: 0" "Package signature verified"
               "Package signature refused: bad signature, the package is not what was signed"
               "Package signature refused: signed for the file \"zvkplugin_9.8.7.6.tgz\", not \"zvkplugin_9.8.7.7.tgz\""
               "Package signature refused: the signature could not be downloaded")
    ;;
  *) expected+=("Site is VALID ") ;;
esac
for line in "${expected[@]}"; do
  if ! grep -qF -- "$line" "${logs[0]}"; then
    echo "log file lacks \"$line\":" >&2
    cat "${logs[0]}" >&2
    exit 1
  fi
done
echo "log file ${logs[0]##*/} holds the expected lines"

# A refused package is neither stored nor installed: of the four requests of
# the signed page only the genuine package reaches the downloads folder.
case "$page" in
  *_rollback_signed)
    if [ "$(cat "$home/.mozilla/plugins/zvkplugin_9.8.7.6.plugin/Info.txt")" != "main plug-in 9.8.7.6" ]; then
      echo "the same version was not installed again" >&2
      exit 1
    fi
    echo "the older package was refused and the same version installed again"
    ;;
  *_signed)
    for line in "installerPath " "Create process started" "installer return code  is: "; do
      count=$(grep -cF -- "$line" "${logs[0]}" || true)
      if [ "$count" != 1 ]; then
        echo "log file holds \"$line\" $count times, not once:" >&2
        cat "${logs[0]}" >&2
        exit 1
      fi
    done
    if grep -qF "Packages are not verified" "${logs[0]}"; then
      echo "the signed library logged that packages are not verified" >&2
      exit 1
    fi
    if [ -e "$home/.mozilla/plugins/zvkplugin_9.8.7.6.plugin/Extra.txt" ]; then
      echo "the package changed after signing was installed" >&2
      exit 1
    fi
    echo "only the genuine package was stored and installed"
    ;;
esac

case "$page" in
  *_update|*_signed)
    # Besides the files of the plug-in folders the run was given, which
    # qutebrowser's runner installs there.
    brought=$(ls -A "$plugins"; ls -A "$probe_plugins")
    left=$(ls -A "$home/.mozilla/plugins" | grep -vxF -f <(echo "$brought") || true)
    if [ "$left" != zvkplugin_9.8.7.6.plugin ]; then
      echo "the plug-ins folder holds more than the new main plug-in:" $left >&2
      exit 1
    fi
    echo "the plug-ins folder holds the new main plug-in only"
    ;;
esac

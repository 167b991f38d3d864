#!/usr/bin/env bash
# A build must say how it trusts packages: configuring without package keys
# stops with a message naming both ways on; a key, or -DZVK_ALLOW_UNSIGNED=ON,
# lets the configure step through.
# usage: configure_keys_test.sh PROJECT_ROOT CMAKE
set -euo pipefail
root=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A well-formed minisign public key: random bytes, nobody's real key.
key=RWQAAAAAAAAAAC6QDNdtFjfLo5oaSxvKR929uqmeNiC0NakCjWgi5lWc

configure() {
  local build=$work/build-$1; shift
  "$cmake" -S "$root" -B "$build" -DZVK_BUILD_TESTS=OFF -DZVK_BUILD_BENCH=OFF \
    -DZVK_BUILD_BROWSER=OFF "$@" >"$work/output" 2>&1
}

if configure none; then
  echo "configured without package keys and without -DZVK_ALLOW_UNSIGNED=ON" >&2
  exit 1
fi
# CMake wraps message text at its own width: compare it as one line.
message=$(tr -s ' \n' '  ' <"$work/output")
for part in "No package keys" "ZVK_PACKAGE_KEYS" "-DZVK_ALLOW_UNSIGNED=ON"; do
  if [[ $message != *"$part"* ]]; then
    echo "the refusal does not name \"$part\":" >&2
    cat "$work/output" >&2
    exit 1
  fi
done

configure keys -DZVK_PACKAGE_KEYS="$key" || { cat "$work/output" >&2; exit 1; }
grep -q "Packages must be signed with one of 1 package key(s)" "$work/output"
configure unsigned -DZVK_ALLOW_UNSIGNED=ON || { cat "$work/output" >&2; exit 1; }
grep -q "ZVK_PACKAGE_KEYS is empty" "$work/output"
echo "configure refuses a build without a trust choice and takes either one"

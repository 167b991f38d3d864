#!/usr/bin/env bash
# Installs the Debian packages given that are missing; a no-op when all are
# present. Packages named with ":i386" bring in that architecture first.
# Refuses a solution that would remove a package (the builds rely on what is
# installed). Run as root on Debian 12.
# usage: apt-install.sh NAME PACKAGE...   (NAME prefixes the messages)
set -euo pipefail
name=$1
shift

missing=()
for p in "$@"; do
  # One line per architecture the package is known in (amd64 and i386 alike).
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "$name: all packages present"
  exit 0
fi

echo "$name: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
if apt-get -s install --no-install-recommends "${missing[@]}" | grep -q '^Remv '; then
  echo "$name: installing ${missing[*]} would remove packages; not done" >&2
  apt-get -s install --no-install-recommends "${missing[@]}" | grep '^Remv ' >&2
  exit 1
fi
apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what a 32-bit Intel (i386) build of the unit tests needs beside the
# 64-bit build: the multilib compiler and the i386 development packages.
# A no-op when everything is already present. Run as root on Debian 12.
# The i386 packages share their versions with the amd64 ones, so apt may
# upgrade an amd64 library to the same version; it never removes one.
set -euo pipefail

packages=(
  g++-multilib
  libboost-dev:i386 libboost-chrono-dev:i386
  libboost-filesystem-dev:i386 libboost-thread-dev:i386
  libgtest-dev:i386 libgmock-dev:i386
  libarchive-dev:i386
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps32: all packages present"
  exit 0
fi

echo "install-deps32: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
# Refuse a solution that would remove a package the 64-bit build relies on.
if apt-get -s install --no-install-recommends "${missing[@]}" | grep -q '^Remv '; then
  echo "install-deps32: installing ${missing[*]} would remove packages; not done" >&2
  apt-get -s install --no-install-recommends "${missing[@]}" | grep '^Remv ' >&2
  exit 1
fi
apt-get install -y -qq --no-install-recommends "${missing[@]}"

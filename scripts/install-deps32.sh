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
  libarchive-dev:i386 libsodium-dev:i386
)

bash "$(dirname "$0")/apt-install.sh" install-deps32 "${packages[@]}"

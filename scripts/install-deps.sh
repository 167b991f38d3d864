#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the real-browser harness need.
# A no-op when everything is already present. Run as root on Debian 12.
set -euo pipefail

packages=(
  g++ cmake pkg-config ninja-build
  libboost-dev libboost-filesystem-dev libboost-thread-dev
  libutfcpp-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libarchive-dev libx11-dev libsodium-dev minisign
  qtbase5-dev libqt5webkit5-dev xvfb xauth
  qutebrowser qutebrowser-qtwebkit
  dpkg-dev lintian
  clang libclang-rt-14-dev clang-format
)

bash "$(dirname "$0")/apt-install.sh" install-deps "${packages[@]}"

#!/usr/bin/env bash
# Installs the Debian packages Solvar needs to build, run and test, when any is missing.
set -euo pipefail
PACKAGES=(cmake g++ make pkg-config libgtest-dev
  liballegro4-dev liballeggl4-dev zlib1g-dev libvorbis-dev libogg-dev
  libgl-dev libglu1-mesa-dev libx11-dev libgl1-mesa-dri libasound2-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  xvfb xauth)
if [ "${1:-}" = "--test" ]; then
  # strace: end-to-end tests stop the game at chosen calls of its save.
  PACKAGES+=(clang libclang-rt-14-dev libxtst6 strace)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# The one list of system packages the build, the game, the tests and the Debian package need
# (Debian 12): dpkg-dev and file for the package's dependencies, desktop-file-utils, appstream and
# groff-base to check the desktop entry, the metadata and the man page.
# Installs only what is missing; does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgl1-mesa-dri libegl-dev libgles-dev libgl-dev
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev
  nlohmann-json3-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core librsvg2-bin
  xvfb xauth xdotool x11-utils
  glslang-tools
  clang libclang-rt-14-dev
  python3
  dpkg-dev file desktop-file-utils appstream groff-base
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian 12 packages lunsen needs to build, test and render,
# skipping those already present. Runs as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev openimageio-tools
  clang libclang-rt-14-dev clang-format-14
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 xvfb xauth x11-apps imagemagick fonts-wqy-microhei
  slurm-wlm munge
  ffmpeg melt frei0r-plugins-dev gegl libgegl-dev
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

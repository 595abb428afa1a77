#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the game and the tests need,
# when any is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth libgl1-mesa-dri libx11-dev
  libsdl2-dev libepoxy-dev libfaudio-dev libfreetype-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  zlib1g-dev liblzma-dev liblz4-dev libogg-dev libvorbis-dev
  fonts-dejavu-core fonts-ipafont-gothic fonts-nanum fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only
# those that are missing. Quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libeigen3-dev libcgal-dev libnanoflann-dev libmuparser-dev libtiff-dev libgeotiff-dev
  libgtest-dev googletest libbenchmark-dev
  gdal-bin ccache
  xvfb xauth
)
# The tests compare written files with what GDAL reads from them (gdal-bin). CI also builds
# with clang++ under the sanitizers and runs the fuzz targets (libFuzzer), and links with lld.
if [ "${CI:-}" = "true" ] || [ "${ORV_SANITIZE_TESTS:-}" = "1" ] || [ "${ORV_FUZZ_TESTS:-}" = "1" ]; then
  packages+=(clang libclang-rt-dev lld)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

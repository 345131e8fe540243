#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# Usage: tools/deps.sh build|run|test|fuzz|package
set -euo pipefail

packages=(g++ cmake make pkg-config libfltk1.3-dev portaudio19-dev libgtest-dev libbenchmark-dev zlib1g-dev)
# The Debian package (cpack -G DEB) takes its dependencies from dpkg-shlibdeps (dpkg-dev), which
# CPack runs on the files that `file` finds to be programs and libraries.
package_tools=(dpkg-dev file)
case "${1:-build}" in
  test) packages+=(xvfb xauth xdotool x11-apps alsa-utils libasound2-plugins xfonts-base pcf2bdf desktop-file-utils
                   "${package_tools[@]}") ;;
  fuzz) packages+=(clang libclang-rt-dev) ;;
  package) packages+=("${package_tools[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q || true
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

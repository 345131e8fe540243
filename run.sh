#!/usr/bin/env bash
# Builds the emulator and starts its window on the bundled memory card.
#
# The program runs on a working copy of the card under build/run/, made from filesystem/k7zr/ on
# the first start; later starts keep it, so models and settings survive rebuilds. Files that the
# bundled card gains later are added to the copy without touching the pilot's own files.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_BENCH=OFF >/dev/null
cmake --build build --target orvane -j"$(nproc)"
mkdir -p build/run/filesystem/k7zr
cp -rn filesystem/k7zr/. build/run/filesystem/k7zr/
cd build/run
exec ../orvane

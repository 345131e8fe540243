#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` on the build, into a scratch folder; its dependencies name the
# shared libraries the programs load, and what it unpacks runs from its /usr places.
# Usage: package_test.sh BUILD_DIR WITH_DATALOG
set -u
build="$1"
with_datalog="$2"
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/orvane_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no orvane_VERSION_ARCH.deb made: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',|' '\n\n' | awk '{print $1}')
for lib in libfltk1.3 libportaudio2 libstdc++6 libc6; do
  echo "$names" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
echo "$names" | grep -q -- '-dev$' && fail "Depends names a development package: $depends"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/orvane usr/bin/orvane-sim usr/share/orvane/k7zr/tx.ini usr/share/applications/orvane.desktop \
         usr/share/icons/hicolor/scalable/apps/orvane.svg; do
  [ -e "$work/root/$f" ] || fail "the package lacks /$f"
done
[ "$with_datalog" = 1 ] && { [ -x "$work/root/usr/bin/orvane-datalog" ] || fail "the package lacks /usr/bin/orvane-datalog"; }
[ "$(dpkg-deb -f "$deb" Version)" = "$("$work/root/usr/bin/orvane" --version | sed -n 's/^emu_k7zr-v\([^-]*\)-.*/\1/p')" ] ||
  fail "the package's version is not the firmware's"
cp -r "$work/root/usr/share/orvane/k7zr" "$work/card"
out=$(printf 'wait 500\nkey q\nprint channels\n' | LD_LIBRARY_PATH= "$work/root/usr/bin/orvane-sim" "$work/card") ||
  fail "the packaged runner failed: $out"
[ "$(echo "$out" | awk '/^channels:/ {print $4}')" = -8000 ] || fail "the packaged runner is not on the card: $out"
echo "ok: $(basename "$deb"), Depends: $depends"

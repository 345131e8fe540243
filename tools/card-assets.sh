#!/usr/bin/env bash
# Makes the card's generated files: the fonts (from the public-domain misc-fixed fonts of
# Debian's xfonts-base, read with pcf2bdf), the bitmaps (from the text-art pictures in
# tools/art/) and the empty data log.
#
#   card-assets.sh FONTGEN BMPGEN CARD            write them into the card folder CARD
#   card-assets.sh --check FONTGEN BMPGEN CARD    make them in a scratch folder and compare them
#                                                 byte for byte with those in CARD
#
# The usual way to run it is `cmake --build build --target card-assets`.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
[ $# -eq 3 ] || { echo "usage: $0 [--check] FONTGEN BMPGEN CARD" >&2; exit 2; }
fontgen=$1
bmpgen=$2
card=$3
here=$(cd "$(dirname "$0")" && pwd)
font_dir=/usr/share/fonts/X11/misc

# Card font name, misc-fixed source, variant.
fonts=(
  "4x6p   4x6    --prop"
  "5x7p   5x7    --prop"
  "5x8p   5x8    --prop"
  "6x10p  6x10   --prop"
  "7x13bp 7x13B  --prop"
  "5x8    5x8    --mono"
  "6x10   6x10   --mono"
)
# Text-art source in tools/art/, bitmap on the card.
bitmaps=(
  "heli    modelico/heli.bmp"
  "plane   modelico/plane.bmp"
  "multi   modelico/multi.bmp"
  "glider  modelico/glider.bmp"
  "car     modelico/car.bmp"
  "boat    modelico/boat.bmp"
  "noicon  media/noicon.bmp"
  "splash  media/splash.bmp"
  "toggle0 media/toggle0.bmp"
  "toggle1 media/toggle1.bmp"
  "toggle2 media/toggle2.bmp"
  "toggle3 media/toggle3.bmp"
)
# 256 KiB of zeros: see the card's README for how long that logs.
datalog_size=262144

command -v pcf2bdf >/dev/null || { echo "pcf2bdf is missing (tools/deps.sh test installs it)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ $check -eq 1 ]; then out=$scratch/card; else out=$card; fi
mkdir -p "$out/media" "$out/modelico"

generated=()
for entry in "${fonts[@]}"; do
  read -r name source variant <<<"$entry"
  pcf2bdf -o "$scratch/$source.bdf" "$font_dir/$source.pcf.gz"
  "$fontgen" "$variant" "$scratch/$source.bdf" "$out/media/$name.fon"
  generated+=("media/$name.fon")
done
for entry in "${bitmaps[@]}"; do
  read -r source target <<<"$entry"
  "$bmpgen" "$here/art/$source.txt" "$out/$target"
  generated+=("$target")
done
head -c "$datalog_size" /dev/zero >"$out/datalog.bin"
generated+=("datalog.bin")

[ $check -eq 1 ] || exit 0
status=0
for f in "${generated[@]}"; do
  if ! cmp -s "$out/$f" "$card/$f"; then
    echo "differs from its sources: $f"
    status=1
  fi
done
# Every font and bitmap on the card must come from a source listed here.
while IFS= read -r f; do
  [ -e "$out/$f" ] || { echo "not made by the generators: $f"; status=1; }
done < <(cd "$card" && find media modelico -type f \( -name '*.fon' -o -name '*.bmp' \) | sort)
[ $status -eq 0 ] && echo "card assets match their sources"
exit $status

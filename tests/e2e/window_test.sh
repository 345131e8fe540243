#!/usr/bin/env bash
# The window program for real: under Xvfb, on a fresh copy of the card, driven by X key events.
# Usage: window_test.sh ORVANE CARD
set -u
program="$1"
card="$2"

. "$(dirname "$0")/window_helpers.sh"
run_in_xvfb "$0" "$@"

work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
# No pilot's own card of this machine's user may stand in for a missing card.
export XDG_DATA_HOME="$work/data"

# Prints the pixels of the region X Y W H of window WIN, a row a line, in hex (4 bytes a pixel).
window_region() {
  local shot="$work/shot.xwd"
  xwd -silent -id "$1" > "$shot" || return 1
  # The header's fields are 32-bit big-endian numbers: its size, ..., bytes per line (13th),
  # ..., the colour count (20th); the pixels follow the colour table, 4 bytes each at depth 24.
  local fields header_size bytes_per_line colours offset
  read -r -a fields <<< "$(od -An -v -tu4 --endian=big -N100 "$shot" | tr -s ' \n' ' ')"
  header_size=${fields[0]}; bytes_per_line=${fields[12]}; colours=${fields[19]}
  offset=$((header_size + colours * 12 + $3 * bytes_per_line))
  tail -c +$((offset + 1)) "$shot" | head -c $(($5 * bytes_per_line)) |
    od -An -v -tx1 -w"$bytes_per_line" | cut -c$(($2 * 12 + 1))-$((($2 + $4) * 12))
}

# Counts the pixels of the LCD view (256 x 128 at 0,144 in the window) that show the screen's
# background grey (0xAA) and its black ink; prints "GREY INK".
lcd_view_pixels() {
  window_region "$1" 0 144 256 128 |
    awk '{ for (i = 1; i + 2 <= NF; i += 4) { p = $i $(i+1) $(i+2); if (p == "aaaaaa") g++; else if (p == "000000") k++ } }
         END { print g + 0, k + 0 }'
}

# 1. On a copy of the card: keys move sticks, flip switches and press buttons; the power key ends it.
mkdir -p "$work/run/filesystem"
cp -r "$card" "$work/run/filesystem/k7zr"
(cd "$work/run" && exec "$program") &
pid=$!
win=$(find_window) || fail "no window appeared"
xdotool windowfocus --sync "$win"
xdotool key --delay 30 q q a w e d r f z x c v b n shift+a Up Down Left Right Return Escape
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended while keys were pressed"
power_off "$win"
[ "$code" = 0 ] || fail "exit code $code after the power key"
echo "ok: runs on the card and ends with the power key"

# 2. Without a card: USB mode, nothing written, the power key ends it; standard error says where the
# card was looked for.
mkdir -p "$work/empty"
(cd "$work/empty" && exec "$program" 2>"$work/usb.err") &
pid=$!
win=$(find_window) || fail "no window appeared in USB mode"
sleep 0.5
# Before any key (a key repaints the whole window): the LCD view shows what the framebuffer
# holds, the USB symbol in ink on the grey background.
read -r grey ink <<< "$(lcd_view_pixels "$win")" || fail "cannot take a picture of the window"
[ "$grey" -gt 20000 ] && [ "$ink" -gt 2000 ] || fail "the LCD view does not show the USB symbol ($grey grey, $ink black pixels)"
xdotool windowfocus --sync "$win" key --delay 30 q Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program left USB mode on its own"
[ -z "$(ls -A "$work/empty")" ] || fail "USB mode wrote into the working directory"
power_off "$win"
[ "$code" = 0 ] || fail "exit code $code in USB mode"
[ -z "$(ls -A "$work/empty")" ] || fail "USB mode wrote into the working directory"
grep -qF "no memory card in $work/empty/filesystem/k7zr" "$work/usb.err" || fail "no word of the missing card: $(cat "$work/usb.err")"
echo "ok: USB mode without a card"

# 3. --card names the card, wherever the program starts: a trim step is saved there.
cp -r "$card" "$work/given"
(cd "$work/empty" && exec "$program" --card "$work/given") &
pid=$!
trim_and_power_off
cmp -s "$card/models/model1.ini" "$work/given/models/model1.ini" && fail "the trim step was not saved on the given card"
[ -z "$(ls -A "$work/empty")" ] || fail "the program wrote into the working directory"
echo "ok: runs on the card that --card names"

# 4. The mouse: a button of the panel is held while the mouse button is, a click on a switch
# position's read-out puts the switch there (and the keys still reach the transmitter), F12 writes
# the screenshots beside the card. Button TRIMLV+ is the second of the panel's first row (at 4, 276,
# 70 pixels a column); read-out FMODE1 is the tenth of the first column (at 346, 5, 20 a row).
mouse_run() {  # HOLD_SECONDS: runs the program, holds TRIMLV+, powers off; prints the saved trims
  rm -rf "$work/run/filesystem/k7zr"
  cp -r "$card" "$work/run/filesystem/k7zr"
  (cd "$work/run" && exec "$program" >"$work/out.txt") &
  pid=$!
  win=$(find_window) || fail "no window appeared"
  sleep 1
  xdotool mousemove --window "$win" 108 291 mousedown 1 sleep "$1" mouseup 1
  sleep 0.3
  power_off "$win"
  [ "$code" = 0 ] || fail "exit code $code after the power key"
  # TRIMLV+ is the bundled model's first trim.
  awk '/^\[/ { section = $0 } section == "[trim1]" && /^value=/ { print; found = 1 } END { if (!found) print "value=0" }' \
    "$work/run/filesystem/k7zr/models/model1.ini"
}
click=$(mouse_run 0.2)
held=$(mouse_run 2)
[ "$click" = "value=1,0,0,0,0,0" ] || fail "a click on TRIMLV+ gave the trim $click, not one step"
[ "${held#value=}" != "${held}" ] && [ "$(echo "${held#value=}" | cut -d, -f1)" -gt 5 ] ||
  fail "TRIMLV+ held for 2 s gave the trim $held: not held"
echo "ok: the panel's buttons are held while the mouse button is"

rm -rf "$work/run/filesystem/k7zr" "$work/run/filesystem"/orvane-screen-*
cp -r "$card" "$work/run/filesystem/k7zr"
(cd "$work/run" && exec "$program" >"$work/out.txt") &
pid=$!
win=$(find_window) || fail "no window appeared"
sleep 1
fmode=$(window_region "$win" 346 185 60 15) || fail "cannot take a picture of the window"
stick=$(window_region "$win" 346 25 60 15)
xdotool mousemove --window "$win" 376 192 click 1
sleep 0.5
[ "$(window_region "$win" 346 185 60 15)" != "$fmode" ] || fail "a click on FMODE1 did not move the switch"
xdotool windowfocus --sync "$win" key --delay 30 q
sleep 0.5
[ "$(window_region "$win" 346 25 60 15)" != "$stick" ] || fail "after the click the keys no longer move the sticks"
xdotool key F12
sleep 0.5
small="$work/run/filesystem/orvane-screen-001.png"
large="$work/run/filesystem/orvane-screen-001-x2.png"
[ -f "$small" ] && [ -f "$large" ] || fail "F12 wrote no screenshots beside the card: $(ls "$work/run/filesystem")"
# The PNG signature, then the image header's width and height.
[ "$(od -An -tx1 -N8 "$small" | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "the screenshot is no PNG"
[ "$(od -An -tu4 --endian=big -j16 -N8 "$small" | tr -s ' ')" = " 128 64" ] || fail "the screenshot is not 128 x 64"
[ "$(od -An -tu4 --endian=big -j16 -N8 "$large" | tr -s ' ')" = " 256 128" ] || fail "the large screenshot is not 256 x 128"
grep -qF "Screenshot: $(cd "$work/run/filesystem" && pwd -P)/orvane-screen-001.png" "$work/out.txt" ||
  fail "the program did not say where the screenshot went: $(cat "$work/out.txt")"
power_off "$win"
[ "$code" = 0 ] || fail "exit code $code after the power key"
echo "ok: switch read-outs take clicks, the keys still work, F12 writes the screenshots"


#!/usr/bin/env bash
# The window program for real: under Xvfb, on a fresh copy of the card, driven by X key events.
# Usage: window_test.sh ORVANE CARD
set -u
program="$1"
card="$2"

if [ -z "${ORVANE_IN_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing"; exit 1; }
  ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Waits for the program's window; prints its id.
find_window() {
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --class orvane 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Ends the program with the power key; sets code to its exit code.
power_off() {
  xdotool windowfocus --sync "$1" key --delay 50 backslash
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running after the power key"
  wait "$pid"
  code=$?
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

# 2. Without a card: USB mode, nothing written, the power key ends it.
mkdir -p "$work/empty"
(cd "$work/empty" && exec "$program") &
pid=$!
win=$(find_window) || fail "no window appeared in USB mode"
xdotool windowfocus --sync "$win" key --delay 30 q Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program left USB mode on its own"
[ -z "$(ls -A "$work/empty")" ] || fail "USB mode wrote into the working directory"
power_off "$win"
[ "$code" = 0 ] || fail "exit code $code in USB mode"
[ -z "$(ls -A "$work/empty")" ] || fail "USB mode wrote into the working directory"
echo "ok: USB mode without a card"

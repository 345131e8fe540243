#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, then
#   runner: what lands where, and the installed runner on (a copy of) the installed card;
#   window: the installed window program, started from an unrelated directory under Xvfb, offers
#           to make the pilot's own card, starts on it, and finds it again on the next start.
# Usage: install_test.sh runner|window BUILD_DIR CARD WITH_DATALOG
set -u
mode="$1"
build="$2"
card="$3"
with_datalog="$4"

. "$(dirname "$0")/../e2e/window_helpers.sh"
[ "$mode" = window ] && run_in_xvfb "$0" "$@"

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
# Nothing of the build tree or of this machine's user may help the installed programs.
unset LD_LIBRARY_PATH
export HOME="$work/home" XDG_DATA_HOME="$work/data"

if [ "$mode" = runner ]; then
  programs=(orvane orvane-sim)
  [ "$with_datalog" = 1 ] && programs+=(orvane-datalog)
  for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
  done
  diff -r "$card" "$prefix/share/orvane/k7zr" >/dev/null || fail "the installed card differs from the bundled one"
  desktop-file-validate "$prefix/share/applications/orvane.desktop" || fail "the desktop entry is not valid"
  grep -qx "Exec=orvane" "$prefix/share/applications/orvane.desktop" || fail "the desktop entry does not start orvane"
  grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/orvane.svg" || fail "no icon"
  "$prefix/bin/orvane" --version | grep -qE '^emu_k7zr-v[0-9]+\.[0-9]+\.[0-9]+-[0-9]{4}-[0-9]{2}-[0-9]{2}$' ||
    fail "orvane --version: $("$prefix/bin/orvane" --version 2>&1)"

  # On a copy of the installed card, as a pilot runs it (the firmware writes its data log). Two
  # steps of the throttle stick reach channel 3, which only a firmware running on a card computes
  # (USB mode leaves every channel at 0).
  cp -r "$prefix/share/orvane/k7zr" "$work/card"
  out=$(printf 'wait 1000\nkey q\nkey q\nprint channels\n' | "$prefix/bin/orvane-sim" "$work/card" 2>&1) ||
    fail "the installed runner failed: $out"
  [ "$(echo "$out" | awk '/^channels:/ {print $4}')" = -6000 ] || fail "the installed runner is not on the card: $out"
  # The installed data-log reader reads what that run logged.
  if [ "$with_datalog" = 1 ]; then
    out=$("$prefix/bin/orvane-datalog" "$work/card/datalog.bin" 2>&1) || fail "the installed data-log reader failed: $out"
    echo "$out" | grep -q '^Timer1,Ch1' || fail "the installed data-log reader read nothing: $out"
  fi
  echo "ok: installed programs, card, desktop entry and icon; the installed runner runs on the installed card"
  exit 0
fi

mine="$XDG_DATA_HOME/orvane/k7zr"
# Starts the installed program from the unrelated directory.
start() {
  "$prefix/bin/orvane" 2>"$work/err" &
  pid=$!
}

# 1. Declined: USB mode, and no card is made.
start
dialog=$(find_window --name '^Orvane$') || fail "no offer of a card"
xdotool windowfocus --sync "$dialog" key Escape
win=$(find_window) || fail "no window after the offer was declined"
power_off "$win"
[ -e "$mine" ] && fail "a card was made though the offer was declined"
grep -q "no memory card in $work/elsewhere/filesystem/k7zr" "$work/err" || fail "no word of the missing card: $(cat "$work/err")"
echo "ok: the offer declined, USB mode"

# 2. Accepted: the copy is made, the program starts on it and says where it is.
start
dialog=$(find_window --name '^Orvane$') || fail "no offer of a card"
xdotool windowfocus --sync "$dialog" key Return
trim_and_power_off
grep -qF "made your card in $mine" "$work/err" || fail "no word of where the card is: $(cat "$work/err")"
[ -f "$mine/tx.ini" ] || fail "no card in $mine"
cmp -s "$card/models/model1.ini" "$mine/models/model1.ini" && fail "the trim step was not saved on the pilot's card"
cp "$mine/models/model1.ini" "$work/saved.ini"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the program wrote into the working directory"
echo "ok: the offer accepted, the program runs on the pilot's card"

# 3. Next start: straight onto the same card, which keeps what the pilot changed.
start
win=$(find_window) || fail "no window on the second start"
xdotool search --name '^Orvane$' >/dev/null 2>&1 && fail "the offer came again"
power_off "$win"
[ "$code" = 0 ] || fail "exit code $code on the second start"
grep -qF "starting on your card in $mine" "$work/err" || fail "no word of the card: $(cat "$work/err")"
cmp -s "$work/saved.ini" "$mine/models/model1.ini" || fail "the pilot's card was overwritten"
echo "ok: the next start is on the same card, untouched"

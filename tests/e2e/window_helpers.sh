# Helpers of the window tests, sourced by them: the run under Xvfb, and finding and ending the
# program's windows. The caller keeps the program's process id in pid.

# Runs the calling script again under its own Xvfb, unless it already is: run_in_xvfb "$0" "$@".
run_in_xvfb() {
  if [ -z "${ORVANE_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is missing"; exit 1; }
    ORVANE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$@"
  fi
}

fail() { echo "FAIL: $*"; exit 1; }

# Waits for a window; prints its id. Without arguments the program's own window, else the window
# that these xdotool search arguments find (such as --name Orvane for its dialogs).
find_window() {
  local how=(--class orvane)
  [ $# -gt 0 ] && how=("$@")
  local id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search "${how[@]}" 2>/dev/null | head -n 1)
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

# In the program's window, once it has started: a trim step, held long enough for a button scan,
# then the power key, which saves the changed model; fails unless the exit code is 0.
trim_and_power_off() {
  local win
  win=$(find_window) || fail "no window appeared"
  sleep 1
  xdotool windowfocus --sync "$win" keydown shift+a sleep 0.3 keyup shift+a
  sleep 0.3
  power_off "$win"
  [ "$code" = 0 ] || fail "exit code $code after the power key"
}

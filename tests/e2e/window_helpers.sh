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

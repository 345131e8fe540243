# Helpers of the window tests, sourced by them: the run under Xvfb, and finding and ending the
# program's windows. The caller keeps the program's process id in pid.

# Runs the calling script again on its own Xvfb, unless it already is: run_in_xvfb "$0" "$@".
# The display is one that no server anywhere on the machine uses: neither its lock file nor its
# socket exists (a client reaches a socket in the abstract namespace even from another file-system
# root, where the lock file is not seen). Two tests that pick the same display at once: the one
# whose server does not start takes the next.
run_in_xvfb() {
  [ -n "${ORVANE_IN_XVFB:-}" ] && return 0
  command -v Xvfb >/dev/null || { echo "Xvfb is missing"; exit 1; }
  local n ready xpid="" rc
  ready=$(mktemp)
  for n in $(seq 20 98); do
    [ -e "/tmp/.X$n-lock" ] && continue
    grep -q "/tmp/\.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    : >"$ready"
    Xvfb ":$n" -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 1 100); do
      [ -s "$ready" ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$ready" ] && break
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=""
  done
  rm -f "$ready"
  [ -n "$xpid" ] || { echo "no Xvfb could be started"; exit 1; }
  DISPLAY=":$n" ORVANE_IN_XVFB=1 "$@"
  rc=$?
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  exit $rc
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

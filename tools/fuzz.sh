#!/usr/bin/env bash
# Runs every fuzz target with libFuzzer (clang) for SECONDS each, starting from its committed
# seeds (fuzz/corpus/NAME/). Builds build-fuzz/ first and installs clang when it is missing.
# Usage: tools/fuzz.sh [SECONDS]    (default 60)
#
# The working corpus and everything the targets write go to a temporary folder that is removed
# at the end; a target's log stays in build-fuzz/logs/NAME.log and the input of any crash in
# build-fuzz/crashes/. The exit code is 1 when a target crashed or reported a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/fuzz.sh [SECONDS]" >&2
  exit 2
fi
tools/deps.sh fuzz
jobs="${JOBS:-$(nproc)}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DORVANE_FUZZ=ON -DORVANE_WINDOW=OFF -DORVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvane-fuzz-run-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/logs build-fuzz/crashes

status=0
for program in build-fuzz/fuzz/fuzz_*; do
  [ -x "$program" ] || continue
  name="${program##*/fuzz_}"
  corpus="$work/corpus/$name"
  mkdir -p "$corpus" "$work/tmp"
  cp "$root/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || echo "$name: no seeds in fuzz/corpus/$name/"
  log="$root/build-fuzz/logs/$name.log"
  echo "fuzzing $name for $seconds s"
  # Absolute paths throughout: a target may change its working directory while an input runs.
  # The firmware library and the program share the sanitizer runtime as a shared library, which
  # therefore cannot come first in the load order.
  if TMPDIR="$work/tmp" ASAN_OPTIONS=verify_asan_link_order=0 "$root/$program" \
      -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/build-fuzz/crashes/$name-" \
      "$corpus" >"$log" 2>&1; then
    echo "  $(grep -E '^#[0-9]+.*DONE' "$log" | tail -n 1 || true)"
  else
    status=1
    echo "  FAILED: see $log; the input is in build-fuzz/crashes/"
    grep -E 'ERROR|runtime error|SUMMARY' "$log" | head -n 5 | sed 's/^/  /' || true
  fi
done
exit $status

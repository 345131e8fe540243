#!/bin/sh
# Runs a replay program on its corpus with a temporary folder of its own, and fails when the
# program leaves anything in it.
# Usage: replay_test.sh PROGRAM CORPUS_DIR
scratch="$(mktemp -d)" || exit 1
TMPDIR="$scratch" "$1" "$2"
status=$?
if [ -n "$(ls -A "$scratch")" ]; then
  echo "left behind in the temporary folder: $(ls -A "$scratch")"
  status=1
fi
rm -rf "$scratch"
exit $status

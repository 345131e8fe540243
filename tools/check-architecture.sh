#!/usr/bin/env bash
# Architecture rules: only src/host/ talks to the window toolkit, the audio library or the
# operating system, firmware code allocates nothing at run time, and it opens card files only
# through FS_Open (which opens nothing but regular files).
set -u
root="${1:-.}"
cd "$root/src" || exit 2
status=0
firmware="core mixer config telemetry gfx gui pages protocol"

os_includes='#include *<(FL/|portaudio|unistd\.h|dirent\.h|fcntl\.h|pthread\.h|semaphore\.h|signal\.h|ucontext\.h|dlfcn\.h|link\.h|sys/|windows\.h|poll\.h|termios\.h|alsa/)'
if hits=$(grep -rnE "$os_includes" $firmware); then
  echo "Toolkit, audio or operating-system includes outside src/host/:"; echo "$hits"; status=1
fi

heap='(\bmalloc *\(|\bcalloc *\(|\brealloc *\(|\bfree *\(|\bnew\b|\bdelete\b|std::(vector|string|map|unordered_map|list|deque|make_unique|make_shared|function)\b|#include *<(vector|string|map|list|deque|memory|functional)>|\bstrdup *\()'
if hits=$(grep -rnE "$heap" $firmware | grep -vE '^[^:]+:[0-9]+: *//'); then
  echo "Heap allocation in firmware code:"; echo "$hits"; status=1
fi

if hits=$(grep -rnE '\b(fopen|freopen|fdopen) *\(' $firmware | grep -vE '^[^:]+:[0-9]+: *//'); then
  echo "Files opened without FS_Open (host/fs.h):"; echo "$hits"; status=1
fi

[ $status -eq 0 ] && echo "architecture rules hold"
exit $status

#!/usr/bin/env bash
# Keeps the windows views: a measurement's engine calls live in plain functions the window
# calls (tested without widgets), not in its handlers. At most MAX_ENGINE_CALLS calls of
# the client's grid functions (CallGrid...) stay in window files (frm*.cpp, *_tools.cpp)
# in all, each a single step of its handler. (That no window includes another window's
# header is kept by check-layers.sh.)
#
#   scripts/check-windows.sh              check src/ of this checkout
#   scripts/check-windows.sh --root DIR   check DIR/src
set -euo pipefail

MAX_ENGINE_CALLS=10
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--root" ]; then root="$2"; fi
src="$root/src"
bad=0

windows=(gridfns planes features convert pointcloud csvview)

calls="$(cd "$src" && grep -rnoE --include='frm*.cpp' --include='*_tools.cpp' \
    '\bCallGrid[A-Za-z0-9_]*[[:space:]]*\(' "${windows[@]}" 2>/dev/null || true)"
count=0
[ -z "$calls" ] || count="$(printf '%s\n' "$calls" | wc -l)"
if [ "$count" -gt "$MAX_ENGINE_CALLS" ]; then
    printf '%s\n' "$calls" | sed 's/($//'
    echo "check-windows: $count engine calls in window files (at most $MAX_ENGINE_CALLS):" \
         "move the sequence into a Run... function the handler calls"
    bad=1
fi

exit "$bad"

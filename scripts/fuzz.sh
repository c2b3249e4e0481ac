#!/usr/bin/env bash
# Builds the readers' fuzz targets with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each briefly from the fixtures in tests/data.
#   scripts/fuzz.sh [seconds per target, default 5] [build folder, default build-fuzz]
# A finding stops the run with the target's report and the input that caused it
# (written into the build folder as crash-*, leak-*, oom-* or timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build="${2:-build-fuzz}"
jobs="${ORV_JOBS:-$(nproc)}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed" >&2
  exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DORV_FUZZ=ON -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF >/dev/null
# The whole program and its tests are built, so that clang++ checks every source, not
# only the readers (the tests run in the other builds).
cmake --build "$build" -j "$jobs"
cmake --build "$build" -j "$jobs" --target orv_fuzzers

export QT_QPA_PLATFORM=offscreen
# Leaks of the toolkit's own caches are not findings; a reader that allocates without
# bound is (-rss_limit_mb, -malloc_limit_mb).
export ASAN_OPTIONS=detect_leaks=0
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  # Every fixture seeds every target: the readers share line ends and number forms.
  find tests/data -type f -size -64k -exec cp -n {} "$corpus"/ \;
  log="$build/$name.log"
  if (cd "$build" && "./fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 "corpus/$name") >"$log" 2>&1; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log")"
  else
    echo "$name: FINDING" >&2
    tail -n 80 "$log" >&2
    exit 1
  fi
done

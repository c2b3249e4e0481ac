#!/usr/bin/env bash
# Builds the whole program, its tests and the readers' fuzz targets with clang++
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each target from the
# fixtures in tests/data.
#   scripts/fuzz.sh [SECONDS] [BUILD]        each target runs SECONDS (default 5)
#   scripts/fuzz.sh --total SECONDS [BUILD]  the targets share SECONDS of wall time: ORV_JOBS
#                                            of them (default: the cores) run at once, each
#                                            for SECONDS x jobs / targets (at least 5 s)
#   scripts/fuzz.sh --build [BUILD]          only configures and builds (scripts/test.sh runs
#                                            the test suite in this build)
# BUILD is the build folder, default build-fuzz.
# A finding stops the run with the target's report and the input that caused it
# (written into the build folder as crash-*, leak-*, oom-* or timeout-*).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=each
seconds=5
case "${1:-}" in
  --build) mode=build; shift ;;
  --total) mode=total; seconds="$2"; shift 2 ;;
  "") ;;
  *) seconds="$1"; shift ;;
esac
build="${1:-build-fuzz}"
jobs="${ORV_JOBS:-$(nproc)}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed" >&2
  exit 1
fi

# Line tables are all a sanitizer's backtrace needs. The whole program and its tests are
# built, so that clang++ checks every source (warnings are errors) and the test suite can
# run under the sanitizers; the window tests' own sources unoptimised (cmake/Orvelin.cmake).
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  # The precompiled headers hold only system headers, which define nothing of ours.
  if [ "${ORV_PCH:-OFF}" = ON ]; then export CCACHE_SLOPPINESS=pch_defines,time_macros; fi
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# lld links the programs in about half the time of the default linker.
linker=()
if command -v ld.lld >/dev/null; then linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" "${launcher[@]}" "${linker[@]}" \
      -DORV_FUZZ=ON -DORV_WERROR=ON -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF \
      -DORV_TEST_EACH_CASE="${ORV_TEST_EACH_CASE:-ON}" -DORV_WINDOW_TEST_COMPILE_OPTIONS=-O0 \
      -DORV_PCH="${ORV_PCH:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"
[ "$mode" = build ] && exit 0

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] && targets+=("$(basename "$target")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $build/fuzz" >&2
  exit 1
fi
if [ "$mode" = total ]; then
  seconds=$(( seconds * jobs / ${#targets[@]} ))
  [ "$seconds" -ge 5 ] || seconds=5
fi
echo "fuzz.sh: ${#targets[@]} targets, ${seconds} s each, ${jobs} at a time"

export QT_QPA_PLATFORM=offscreen
# Leaks of the toolkit's own caches are not findings; a reader that allocates without
# bound is (-rss_limit_mb, -malloc_limit_mb).
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Every fixture seeds every target: the readers share line ends and number forms.
for name in "${targets[@]}"; do
  mkdir -p "$build/corpus/$name"
  find tests/data -type f -size -64k -exec cp -n -t "$build/corpus/$name" {} +
done

# One target: its log in BUILD/<target>.log, one line of outcome on stdout.
fuzz_one() {
  local build="$1" seconds="$2" name="$3" log
  log="$build/$name.log"
  if (cd "$build" && "./fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 "corpus/$name") >"$log" 2>&1; then
    echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log")"
  else
    echo "$name: FINDING (log $log)"
    return 1
  fi
}
export -f fuzz_one
if ! printf '%s\n' "${targets[@]}" |
     xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ "$build" "$seconds" {}; then
  for name in "${targets[@]}"; do
    if ! grep -qE '^Done [0-9]+ runs' "$build/$name.log"; then
      echo "== $name" >&2
      tail -n 80 "$build/$name.log" >&2
    fi
  done
  exit 1
fi

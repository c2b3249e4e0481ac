#!/usr/bin/env bash
# Installs what is missing, builds everything with gcc (warnings are errors) and runs every
# test headless, then builds and tests the Qt-free libraries alone.
# Under CI (CI=true), or with ORV_SANITIZE_TESTS=1, the whole program and its tests are
# built again with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer (the
# build that also makes the fuzz targets) and every test runs there, stopping at the first
# report; under CI, or with ORV_FUZZ_TESTS=1, each reader's fuzz target then runs
# (scripts/fuzz.sh).
# ORV_JOBS sets how many compilers and tests run at once (default: the cores this
# process may use). Each stage prints its wall time and CPU seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

sanitize=0
fuzz=0
if [ "${CI:-}" = "true" ] || [ "${ORV_SANITIZE_TESTS:-}" = "1" ]; then sanitize=1; fi
if [ "${CI:-}" = "true" ] || [ "${ORV_FUZZ_TESTS:-}" = "1" ]; then fuzz=1; fi
# The fuzz targets run for this many wall seconds in all (scripts/fuzz.sh --total).
fuzz_total="${ORV_FUZZ_TOTAL:-180}"

export QT_QPA_PLATFORM=offscreen
# Under CI fuzz.sh compiles the windows and their tests with precompiled headers (ORV_PCH,
# cmake/Orvelin.cmake), in both of its runs: the build and the fuzz targets' runs.
if [ "${CI:-}" = "true" ]; then export ORV_PCH=ON; fi
jobs="${ORV_JOBS:-$(nproc)}"
export ORV_JOBS="$jobs"

# Warnings are errors here (ORV_WERROR). CI compiles at a Release build's optimisation
# (-O3), so that the warnings gcc gives only there stop CI first, not a user's build; a
# developer's run keeps -O2, which compiles the tests in about half the time. Line tables
# are all a backtrace needs; full debug information would double the time spent writing
# and linking objects. ORV_CI_OPT=1 compiles as CI does without the rest of CI's stages.
# gcc 12 at -O3 also reports -Wrestrict inside libstdc++'s own std::string code wherever a
# string is built with + or replace (gcc bug 105329, mended in gcc 13): a false alarm no
# source of ours can avoid, so it is left out there.
opt=-O2
test_opt=""
if [ "${CI:-}" = "true" ] || [ "${ORV_CI_OPT:-}" = "1" ]; then opt="-O3 -Wno-restrict"; test_opt=-O1; fi
gcc_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG"
           -DORV_WERROR=ON)
# The test programs' own sources at -O1 under CI: optimising them spent a third of their
# compile time on code that runs for seconds; the program and its libraries, where the
# optimiser's warnings matter, stay at -O3.
gcc_flags+=(-DORV_TEST_COMPILE_OPTIONS="$test_opt")
# lld links the test programs in about half the time of the default linker.
if command -v ld.lld >/dev/null; then gcc_flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld); fi
# Through ccache, builds of other checkouts of the same sources take each other's objects
# (paths relative to the checkout, the build folder's name left out of the key).
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  gcc_flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Each test program runs in one process (starting one per case cost more than the
# tests); the case-by-case form stays for a developer's own build (ORV_TEST_EACH_CASE).
gcc_flags+=(-DORV_TEST_EACH_CASE=OFF)
export ORV_TEST_EACH_CASE=OFF

# The test cases the programs of a build ran and skipped ("ran skipped"), from the results
# each program writes to gtest-results/.
case_counts() {
  cat "$1"/gtest-results/*.xml 2>/dev/null | awk '
    /<testsuite / {
      if (match($0, / tests="[0-9]+"/)) ran += substr($0, RSTART + 8, RLENGTH - 9)
      if (match($0, / skipped="[0-9]+"/)) skipped += substr($0, RSTART + 10, RLENGTH - 11)
    }
    END { printf "%d %d\n", ran, skipped }'
}

# ctest over a build folder; under CI every test must run: a skipped test or one that was
# not found fails the stage.
run_tests() {
  local build="$1" log counts
  log="$build/ctest.log"
  rm -rf "$build/gtest-results"
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" 2>&1 | tee "$log"
  counts="$(case_counts "$build")"
  echo "$counts" >"$build/case-counts"
  echo "test.sh: the test programs in $build ran ${counts% *} cases, skipped ${counts#* }"
  if [ "${CI:-}" = "true" ] && { grep -q "The following tests did not run" "$log" ||
                                 [ "${counts#* }" != 0 ]; }; then
    echo "test.sh: tests were skipped in $build; CI runs every test" >&2
    return 1
  fi
}

gcc_stage() {
  cmake -S . -B build-test -G Ninja "${gcc_flags[@]}" -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=ON \
        >/dev/null
  cmake --build build-test -j "$jobs"
  run_tests build-test
}

# The Qt-free libraries (platform/core, shared, texture, the engine core) on their own,
# with their tests under a plain test main: the core neither needs nor touches Qt. The
# libraries, their tests' objects and the readers' replay programs' are the ones the gcc
# stage compiled with the same commands (nothing of Qt is in their includes or links:
# ORV_CORE_LIBRARIES_FROM); here they are configured, linked and run without Qt.
noqt_stage() {
  cmake -S . -B build-noqt -G Ninja "${gcc_flags[@]}" -DORV_WITH_QT=OFF \
        -DORV_CORE_LIBRARIES_FROM="$PWD/build-test" \
        -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF >/dev/null
  cmake --build build-noqt -j "$jobs"
  run_tests build-noqt
}

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer (clang++), in the build
# that makes the fuzz targets. A report ends the test that made it, and fails the run.
sanitizer_stage() {
  bash scripts/fuzz.sh --build build-fuzz
  # Leak reports would come from the toolkit's own font and platform caches.
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_tests build-fuzz
  # The same tests as in the gcc build, none left out.
  if [ -f build-test/ctest.log ]; then
    local a b
    a="$(grep -oE 'out of [0-9]+' build-test/ctest.log | tail -n 1) $(cat build-test/case-counts)"
    b="$(grep -oE 'out of [0-9]+' build-fuzz/ctest.log | tail -n 1) $(cat build-fuzz/case-counts)"
    if [ "$a" != "$b" ]; then
      echo "test.sh: the sanitizer build ran tests ${b#out of } (programs, cases, skipped)," \
           "the gcc build ${a#out of }" >&2
      return 1
    fi
  fi
}

if [ "$sanitize" = 1 ] || [ "$fuzz" = 1 ]; then export ORV_SANITIZE_TESTS=1; fi
stage "packages" bash scripts/install-deps.sh
stage "gcc build + tests" gcc_stage
stage "Qt-free build + tests" noqt_stage
if [ "$sanitize" = 1 ]; then
  stage "clang sanitizer build + tests" sanitizer_stage
fi
if [ "$fuzz" = 1 ]; then
  stage "fuzz runs" bash scripts/fuzz.sh --total "$fuzz_total" build-fuzz
fi

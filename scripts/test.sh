#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless, then builds
# and tests the Qt-free libraries alone.
# Under CI (CI=true) the tests run a second time in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer, and the whole program is built with clang++ and each
# reader's fuzz target runs for a few seconds (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The Qt-free libraries (platform/core, shared, texture, the engine core) on their own,
# with their tests under a plain test main: the core neither needs nor touches Qt.
cmake -S . -B build-noqt -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WITH_QT=OFF \
      -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build-noqt -j "$jobs"
ctest --test-dir build-noqt --output-on-failure -j "$jobs"

if [ "${CI:-}" = "true" ] || [ "${ORV_SANITIZE_TESTS:-}" = "1" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON \
        -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
  # Leak reports would come from the toolkit's own font and platform caches.
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi

if [ "${CI:-}" = "true" ] || [ "${ORV_FUZZ_TESTS:-}" = "1" ]; then
  bash scripts/fuzz.sh 5
fi

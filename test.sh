#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, then
# bounded fuzz runs, then the Windows build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh cmake ninja-build g++ clang libgtest-dev tmux util-linux locales
scripts/ensure-packages.sh $(scripts/toolchain-packages.sh gcc clang)
jobs=$(nproc)

# The normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer.
for preset in default asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

if [ -x fuzz/run ]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" fuzz/run
fi

scripts/test-windows.sh

#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, then
# bounded fuzz runs, then the Windows build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
# Everything the steps below need, asked for at once before anything is built.
scripts/ensure-packages.sh $(scripts/packages.sh tests fuzz windows)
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

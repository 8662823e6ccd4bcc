#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, then
# bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh cmake ninja-build g++ libgcc-12-dev libgtest-dev tmux \
  clang libclang-rt-14-dev util-linux
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if [ -x fuzz/run ]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-30}" fuzz/run
fi

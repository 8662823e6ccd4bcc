#!/usr/bin/env bash
# Builds the Windows executables with MinGW-w64 and runs their tests under
# Wine: the portable suites, the Windows file and error-stop tests, and the
# program on Wine's console in tmux. One Wine prefix for the run, inside the
# build folder, made once at the start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh $(scripts/packages.sh windows)
jobs=$(nproc)

# Wine's first start in a new prefix takes a while, half of it waiting; it
# runs while the build does, and the tests wait for it.
scripts/wine-run "$PWD/build-windows/wineprefix" cmd /c exit >/dev/null &
wine_ready=$!
cmake --preset windows
cmake --build --preset windows -j "$jobs"
wait "$wine_ready"
ctest --preset windows -j "$jobs"

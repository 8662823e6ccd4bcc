#!/usr/bin/env bash
# Builds the program (optimised, with debug information) and starts it here.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh cmake ninja-build g++ libgcc-12-dev libgtest-dev
cmake --preset default >/dev/null
cmake --build --preset default --target Porlanka_V2
exec build/Porlanka_V2

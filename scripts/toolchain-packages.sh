#!/usr/bin/env bash
# Prints the Debian packages whose names carry the version of a compiler
# found here, so the set-up follows whatever release the machine runs:
#   gcc    GCC's libbacktrace, read at an error stop (libgcc-N-dev)
#   clang  the sanitizer and libFuzzer run-time (libclang-rt-N-dev) and the
#          symbolizer that names the frames of a fuzz crash (llvm-N)
# Usage: scripts/toolchain-packages.sh gcc|clang...
set -euo pipefail

major() { "$1" -dumpversion | cut -d. -f1; }

for compiler in "$@"; do
  case "$compiler" in
    gcc) echo "libgcc-$(major g++)-dev" ;;
    clang)
      version=$(major clang)
      echo "libclang-rt-$version-dev llvm-$version"
      ;;
    *) echo "toolchain-packages: unknown compiler $compiler" >&2; exit 2 ;;
  esac
done

#!/usr/bin/env bash
# Prints the Debian packages that a part of the work needs, so that a command
# can ask for all of them at once before it builds anything:
#   program  the program's build (run.sh)
#   tests    the Linux and sanitizer tests (test.sh's first steps)
#   fuzz     the fuzz targets (fuzz/run)
#   windows  the Windows build and its tests under Wine (scripts/test-windows.sh)
#   bench    the benchmarks (bench/run; strace counts the system calls)
#   package  the Debian package (scripts/make-package; dpkg-shlibdeps, with
#            file, finds the C library version the program needs)
# The names that carry a compiler's version follow the compiler found here
# (libgcc-N-dev holds GCC's libbacktrace, read at an error stop;
# libclang-rt-N-dev the sanitizer and libFuzzer run-time; llvm-N the
# symbolizer of a fuzz crash); a compiler not yet installed brings its own
# libgcc-N-dev, and clang's are then the release's default ones.
# Usage: scripts/packages.sh SET...
set -euo pipefail

major() { "$1" -dumpversion | cut -d. -f1; }

gcc_versioned() {
  if command -v g++ >/dev/null; then echo "libgcc-$(major g++)-dev"; fi
}
clang_versioned() {
  if command -v clang >/dev/null; then
    local version
    version=$(major clang)
    echo "libclang-rt-$version-dev llvm-$version"
  else
    echo "libclang-rt-dev llvm"
  fi
}

for set in "$@"; do
  case "$set" in
    program) echo "cmake ninja-build g++ $(gcc_versioned)" ;;
    tests) echo "cmake ninja-build g++ $(gcc_versioned) libgtest-dev pkg-config libvterm-dev" \
                "tmux util-linux locales" ;;
    fuzz) echo "cmake ninja-build clang $(clang_versioned)" ;;
    windows) echo "cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest tmux util-linux" ;;
    bench) echo "cmake ninja-build g++ $(gcc_versioned) libncurses-dev strace" ;;
    package) echo "cmake ninja-build g++ $(gcc_versioned) dpkg-dev file" ;;
    *) echo "packages: unknown set $set" >&2; exit 2 ;;
  esac
done | tr ' ' '\n' | grep -v '^$' | awk '!seen[$0]++' | tr '\n' ' '
echo

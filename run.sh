#!/usr/bin/env bash
# Builds the program (optimised, with debug information; no tests) and starts
# it in the folder this was called from, so data files there are found. The
# compressed manual page and changelog are built too, so that cmake --install
# can follow.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/ensure-packages.sh" $("$root/scripts/packages.sh" program)
(cd "$root" && cmake --preset program >/dev/null &&
  cmake --build --preset program --target Porlanka_V2 package_documents)
exec "$root/build/Porlanka_V2"

#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root), or prints the one
# line that installs them all and stops, so nothing is built half-way.
# Usage: scripts/ensure-packages.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Not from our standard input: that may hold the keys for the program.
  # Another apt run (an unattended upgrade, say) holding the lock is waited
  # for rather than failing the set-up.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_lock[@]}" update -qq </dev/null
  apt-get "${wait_lock[@]}" ${install#apt-get } -qq </dev/null
elif command -v sudo >/dev/null; then
  # sudo is there, but this user may not be allowed to use it.
  echo "Missing Debian packages. Install them with sudo:" >&2
  echo "  sudo apt-get update && sudo $install" >&2
  echo "or as root (su -) with:" >&2
  echo "  apt-get update && $install" >&2
  exit 1
else
  echo "Missing Debian packages. Install them as root (su -) with:" >&2
  echo "  apt-get update && $install" >&2
  exit 1
fi

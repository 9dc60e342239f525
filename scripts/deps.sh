#!/usr/bin/env bash
# Checks that the Debian 12 packages Morvane needs to build, test and run are installed, and installs the missing
# ones. apt runs only when something is missing: with everything present this script changes nothing and needs no
# rights. As root (CI on a fresh machine) it installs what is missing; as an ordinary user it names the missing
# packages and the command that installs them, and stops, rather than asking for a password on every run.
set -euo pipefail
# Real package names only: a virtual name (one another package provides) never shows as installed.
pkgs=(build-essential cmake ninja-build pkg-config mold
      qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libgl-dev
      libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev python3-pyftpdlib
      dbus dbus-bin fonts-dejavu-core)
if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "deps.sh: dpkg-query not found: not a Debian system, so the packages cannot be checked." >&2
    echo "deps.sh: make sure these (or their equivalents) are installed: ${pkgs[*]}" >&2
    exit 0
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0
if [ "$(id -u)" -ne 0 ]; then
    {
        echo "deps.sh: these packages are missing: ${missing[*]}"
        echo "deps.sh: install them (as root), then run this command again:"
        echo "    sudo apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
fi
# Another package run (an automatic update, an install in another terminal) holds the package lock for a while:
# apt-get waits for it, up to DEPS_LOCK_WAIT seconds (default 300), instead of failing at once.
lock_wait=${DEPS_LOCK_WAIT:-300}
echo "deps.sh: installing ${missing[*]}" >&2
echo "deps.sh: if another package run holds the dpkg/apt lock, apt-get waits up to ${lock_wait} s for it" >&2
apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq --no-install-recommends \
    "${missing[@]}"

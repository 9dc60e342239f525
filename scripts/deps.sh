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
# Another package run (an automatic update, an install in another terminal) holds apt's locks for a while. apt-get
# waits for dpkg's lock itself (DPkg::Lock::Timeout), but fails at once on the package lists' lock that
# `apt-get update` takes and on the download cache's lock that `apt-get install` takes. So apt_get runs apt-get again,
# after a pause, while it fails only for a lock, and gives up DEPS_LOCK_WAIT seconds (default 300) after its first try.
# apt runs in the C locale so that its lock message can be told from any other failure.
lock_wait=${DEPS_LOCK_WAIT:-300}
apt_get() {
    local deadline=$((SECONDS + lock_wait)) told="" err rc held
    while :; do
        rc=0
        { err=$(LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1 >&3 3>&-) || rc=$?; } 3>&1
        if [ "$rc" -eq 0 ] || ! held=$(grep -m1 'Could not get lock' <<<"$err"); then
            [ -z "$err" ] || printf '%s\n' "$err" >&2
            return "$rc"
        fi
        if ((SECONDS >= deadline)); then
            printf '%s\n' "$err" >&2
            echo "deps.sh: the lock is still held after ${lock_wait} s: run this again once the other package run" \
                "has finished" >&2
            return "$rc"
        fi
        [ -n "$told" ] || echo "deps.sh: another package run holds a lock apt-get needs ($held);" \
            "waiting up to ${lock_wait} s for it" >&2
        told=1
        sleep $((deadline - SECONDS < 5 ? deadline - SECONDS : 5))
    done
}
echo "deps.sh: installing ${missing[*]}" >&2
echo "deps.sh: if another package run holds one of apt's locks (dpkg's, the package lists' or the download" \
    "cache's), this waits up to ${lock_wait} s for it" >&2
apt_get update -qq
DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}"

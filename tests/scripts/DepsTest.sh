#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for dpkg-query, id, apt-get, sudo and sleep: which packages it finds missing,
# whether it runs apt (only when something is missing, and only as root) or names the packages and stops, and how it
# waits for a lock another package run holds.
set -uo pipefail
deps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# dpkg-query -W -f=... NAME: installed unless NAME is listed in FAKE_MISSING; a name in FAKE_VIRTUAL is one
# that another package provides, which dpkg never reports installed.
cat > "$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
name=${!#}
for v in $FAKE_VIRTUAL $FAKE_MISSING; do
    [ "$v" = "$name" ] && { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
done
printf 'install ok installed'
SH
printf '#!/usr/bin/env bash\necho "$FAKE_UID"\n' > "$work/bin/id"
# apt-get update finds the package lists locked as long as the count in FAKE_LOCKED_FILE is above 0 (each try takes
# one off; "always" never runs out); with FAKE_FAIL=update it fails as it does without a network.
cat > "$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "apt-get $*" >> "$FAKE_CALLS"
[[ " $* " == *" update "* ]] || exit 0
left=$(cat "$FAKE_LOCKED_FILE")
if [ "$left" = always ] || [ "$left" -gt 0 ]; then
    [ "$left" = always ] || echo $((left - 1)) > "$FAKE_LOCKED_FILE"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100
fi
if [ "$FAKE_FAIL" = update ]; then
    echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving" >&2
    exit 100
fi
SH
for tool in sudo sleep; do
    printf '#!/usr/bin/env bash\necho "%s $*" >> "$FAKE_CALLS"\n' "$tool" > "$work/bin/$tool"
done
chmod +x "$work/bin/"*

failures=0
# name | uid | missing | update tries that find the lists locked | expected exit | expected calls (one per line, ""
# for none) | text the user must see. DEPS_LOCK_WAIT and FAKE_FAIL may be set for one case.
check() {
    local name=$1 uid=$2 missing=$3 locked=$4 want_rc=$5 want_calls=$6 want_text=$7
    : > "$work/calls"
    echo "$locked" > "$work/locked"
    FAKE_UID=$uid FAKE_MISSING=$missing FAKE_VIRTUAL="libqt6svg6-dev" FAKE_CALLS="$work/calls" \
        FAKE_LOCKED_FILE="$work/locked" FAKE_FAIL=${FAKE_FAIL:-} PATH="$work/bin:$PATH" bash "$deps" > "$work/out" 2>&1
    local rc=$?
    local calls
    calls=$(cat "$work/calls")
    if [ "$rc" != "$want_rc" ] || [ "$calls" != "$want_calls" ] ||
        { [ -n "$want_text" ] && ! grep -qF -- "$want_text" "$work/out"; }; then
        echo "FAIL $name: exit $rc (want $want_rc); calls [$calls] (want [$want_calls])"
        sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    fi
}
check "all present, ordinary user" 1000 "" 0 0 "" ""
check "all present, root" 0 "" 0 0 "" ""
check "one missing, ordinary user" 1000 "qt6-svg-dev" 0 1 "" \
    "sudo apt-get install --no-install-recommends qt6-svg-dev"
# As root: apt-get itself waits for dpkg's lock, bounded, and the script says so.
update="apt-get -o DPkg::Lock::Timeout=300 update -qq"
install="apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends ninja-build libgtest-dev"
check "two missing, root" 0 "ninja-build libgtest-dev" 0 0 "$update
$install" "waits up to 300 s for it"
# Beside another package-list refresh: update is tried again after a pause until the lists' lock is free, then the
# install goes on.
check "lists locked twice, root" 0 "ninja-build libgtest-dev" 2 0 "$update
sleep 5
$update
sleep 5
$update
$install" "holds a lock apt-get needs (E: Could not get lock /var/lib/apt/lists/lock"
# The wait is bounded: a lock still held when the time is up stops the script before anything is installed.
DEPS_LOCK_WAIT=0 check "lists locked past the wait, root" 0 "ninja-build libgtest-dev" always 100 \
    "apt-get -o DPkg::Lock::Timeout=0 update -qq" "still held after 0 s"
# Any other failure is not a lock: no retry, apt's own error shown.
FAKE_FAIL=update check "update fails offline, root" 0 "ninja-build libgtest-dev" 0 100 "$update" \
    "Temporary failure resolving"
[ "$failures" -eq 0 ] && echo "deps.sh: all cases pass"
exit "$failures"

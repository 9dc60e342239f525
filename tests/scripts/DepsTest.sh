#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for dpkg-query, id, apt-get and sudo: which packages it finds missing, and
# whether it runs apt (only when something is missing, and only as root) or names the packages and stops.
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
for tool in apt-get sudo; do
    printf '#!/usr/bin/env bash\necho "%s $*" >> "$FAKE_CALLS"\n' "$tool" > "$work/bin/$tool"
done
chmod +x "$work/bin/"*

failures=0
# name | uid | missing | expected exit | expected calls (one per line, "" for none) | text the user must see
check() {
    local name=$1 uid=$2 missing=$3 want_rc=$4 want_calls=$5 want_text=$6
    : > "$work/calls"
    FAKE_UID=$uid FAKE_MISSING=$missing FAKE_VIRTUAL="libqt6svg6-dev" FAKE_CALLS="$work/calls" \
        PATH="$work/bin:$PATH" bash "$deps" > "$work/out" 2>&1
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
check "all present, ordinary user" 1000 "" 0 "" ""
check "all present, root" 0 "" 0 "" ""
check "one missing, ordinary user" 1000 "qt6-svg-dev" 1 "" "sudo apt-get install --no-install-recommends qt6-svg-dev"
# As root beside another package run: apt-get waits for the package lock, bounded, and says so.
check "two missing, root" 0 "ninja-build libgtest-dev" 0 \
    "apt-get -o DPkg::Lock::Timeout=300 update -qq
apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends ninja-build libgtest-dev" \
    "apt-get waits up to 300 s for it"
[ "$failures" -eq 0 ] && echo "deps.sh: all cases pass"
exit "$failures"

#!/usr/bin/env bash
# CPU and memory of Morvane44CmndSvr while connected to a simulated PowerPro and polling one AIU and one cab.
# Usage: bench/server/measure_server.sh BUILD_DIR [SECONDS]   (runs its own private session bus)
set -euo pipefail
if [ -z "${MEASURE_INNER:-}" ]; then
    export MEASURE_INNER=1
    exec dbus-run-session -- bash "$0" "$@"
fi
bin=$(cd "${1:-build}/bin" && pwd)
secs=${2:-30}
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config MORVANE_SERVER_SYSTEM_PORTS=0
mkdir -p "$XDG_CONFIG_HOME/Morvane"
printf '[Start]\nExtraPorts=%s\n' "$work/tty" > "$XDG_CONFIG_HOME/Morvane/Morvane.conf"
"$bin/ncesim" --system powerpro --link "$work/tty" < /dev/null > "$work/sim.out" &
sim=$!
"$bin/Morvane44CmndSvr" --session &
srv=$!
trap 'kill $srv $sim 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
call() { busctl --user call org.morvane.Morvane44CmndSvr /clsUSBComm org.morvane.clsUSBComm "$@" > /dev/null; }
prop() { busctl --user set-property org.morvane.Morvane44CmndSvr /clsUSBComm org.morvane.clsUSBComm "$@"; }
call Connect n 0
sleep 3
call Connect n 1
sleep 1
call SetDetectedAIUs ny 0 5
call SetDetectedCabs ny 0 2
prop NumberAIUs n 1
prop NumberCabs n 1
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$srv/stat")
sleep "$secs"
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$srv/stat")
ticks=$((u1 - u0 + s1 - s0))
hz=$(getconf CLK_TCK)
awk -v t="$ticks" -v hz="$hz" -v s="$secs" 'BEGIN { printf "CPU: %.2f%% of one core over %d s\n", 100 * t / hz / s, s }'
grep -E 'VmRSS|VmHWM' "/proc/$srv/status"

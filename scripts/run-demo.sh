#!/usr/bin/env bash
# Installs what is missing, builds the two programs and the simulator (not the tests), and starts Morvane
# against the simulated command station (ncesim), with settings and documents folders of its own under
# build/demo so that your own settings are untouched. The simulator writes every command it receives, in hex,
# to build/demo/ncesim-commands.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_UNITY=ON >/dev/null
cmake --build build --parallel "$(nproc)" --target Morvane44 Morvane44CmndSvr ncesim
bin=$PWD/build/bin
demo=$PWD/build/demo
mkdir -p "$demo/config/Morvane" "$demo/home/Documents" "$demo/data"
export XDG_CONFIG_HOME=$demo/config XDG_DATA_HOME=$demo/data HOME=$demo/home
# The simulated station shares the machine: on a busy one its reply can come later than a station's would.
export MORVANE_SERVER_LINE_ALLOWANCE=1000
sim_pid=""
if [ -x "$bin/ncesim" ]; then
    link=$demo/ncesim-tty
    : > "$demo/ncesim-commands.log"
    "$bin/ncesim" --system "${NCESIM_SYSTEM:-powercab}" --link "$link" --log "$demo/ncesim-commands.log" \
        > "$demo/ncesim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
    conf=$demo/config/Morvane/Morvane.conf
    touch "$conf"
    if grep -q '^ExtraPorts=' "$conf"; then
        sed -i "s|^ExtraPorts=.*|ExtraPorts=$link|" "$conf"
    elif grep -q '^\[Start\]' "$conf"; then
        sed -i "/^\[Start\]/a ExtraPorts=$link" "$conf"
    else
        printf '\n[Start]\nExtraPorts=%s\n' "$link" >> "$conf"
    fi
fi
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
[ -n "$sim_pid" ] && echo "Commands the simulated station receives: $demo/ncesim-commands.log"
"$bin/Morvane44" "$@"

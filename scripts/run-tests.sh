#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (ctest on a private session bus, offscreen windows).
# With --sanitize it builds and runs the tests a second time with the address and undefined-behaviour sanitizers.
# The first build treats compiler warnings as errors. Both builds keep only line tables as debug information (-g1):
# enough for the sanitizers' and a crash's stack traces, and it makes the objects several times smaller and the links
# quicker.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The end-to-end tests spend most of their time waiting for the simulated station's replies, not computing, so a
# small machine still runs four at once.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
# The benchmarks are built too (not run), so that they never rot. Both builds precompile the Qt and standard
# headers: a fifth less compiling on a machine with few cores.
bash scripts/build.sh build -DMORVANE_PCH=ON -DMORVANE_BENCHMARKS=ON -DMORVANE_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
dbus-run-session -- env QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300
if [ "${1:-}" = "--sanitize" ]; then
    bash scripts/build.sh build-asan -DMORVANE_PCH=ON -DMORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1"
    dbus-run-session -- env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600
fi
